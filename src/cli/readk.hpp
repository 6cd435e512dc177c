// \brief Console input and keyboard entry of a cube list.
//
// `Keyboard` is the one reader of console input. Its rules:
// - a number is a decimal integer after optional white space (line ends
//   included), with an optional sign; the rest of the line stays unread. An
//   entry without digits is no number; a number beyond the range of int is
//   out of range for every caller (it saturates instead of wrapping);
// - a word is a run of characters other than white space, after white space;
// - a line is everything up to the next line end, which is dropped (a
//   carriage return before it as well);
// - `discard_line` drops everything up to and including the next line end.
// Standard output is flushed before every read, so a prompt is always seen
// before the program waits. Every read reports the end of input.
#pragma once

#include <cstdio>
#include <string>

namespace brevot {

enum class Input { ok, invalid, end };

class Keyboard {
 public:
  /// `beep` answers every refused entry (may be null).
  explicit Keyboard(std::FILE* in, void (*beep)() = nullptr) : in_(in), beep_(beep) {}

  /// `ok` with the value; `invalid` when no digit follows the optional blanks
  /// and sign (the offending character stays unread); `end` at the end of
  /// input before anything but white space.
  Input number(long long& value);
  /// `end` when input ends before a word begins.
  Input word(std::string& text);
  /// `end` when input ends before any character of the line.
  Input line(std::string& text);
  /// False when input ends before a line end.
  bool discard_line();
  /// The next character that is not white space; `end` at the end of input.
  Input next_nonblank(char& c);

  void beep() const {
    if (beep_ != nullptr) beep_();
  }

  /// Numbers at or beyond this magnitude are held as this magnitude.
  static constexpr long long kSaturation = 1LL << 40;

 private:
  int get() { return std::getc(in_); }
  void unget(int c) { std::ungetc(c, in_); }
  void before_read() { std::fflush(stdout); }
  /// Skips white space; the first other character, or EOF.
  int skip_blanks();

  std::FILE* in_;
  void (*beep_)();
};

/// Takes one cube list of `n` variables (1 to 255) from the keyboard and
/// appends it to `text` in the problem file layout: `ondc` = 0 starts it
/// with `n` and the ON list (and first makes sure "in.dat" can be replaced
/// later: an error if it is a directory or the folder cannot be written),
/// any other value adds the DC list. A count that is not a number or is
/// negative (or above 65535), a word that is not `n` characters long and a
/// word with a character other than 0, 1, x, X are refused with the beep
/// and asked again. Returns false when console input ends first.
bool readk(Keyboard& kb, int ondc, unsigned n, std::string& text);

/// Replaces "in.dat" by `text` whole: written to a new file in the same
/// folder, then renamed into place (a symbolic link named "in.dat" is
/// replaced, not followed). On failure "in.dat" is left as it was.
void replace_in_dat(const std::string& text);

}  // namespace brevot
