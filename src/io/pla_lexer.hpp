// \brief The lines of a PLA as its reader sees them: keyword lines split into
// words, and rows gathered over as many lines as they take.
//
// White space anywhere in a row is ignored, so a row goes on over lines until
// it has the characters `.i` and `.o` ask for; it must then end with its
// line. '#' starts a comment up to the line's end, '|' counts as a blank, and
// a UTF-8 byte order mark at the start is skipped. Memory stays within one
// row and one keyword line (at most `kMaxPlaKeywordLine` bytes) whatever the
// input holds.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace brevot::pla {

/// `text` with every control character and DEL shown as \xHH, so that no
/// input reaches a terminal as an escape sequence.
std::string escaped(std::string_view text);

struct Line {
  enum class Kind {
    keyword,  ///< a line starting with '.': `words`
    words,    ///< any other line, read before the row width is known: `words`
    row,      ///< a row: `row` holds exactly the characters .i and .o ask for
  };
  Kind kind = Kind::keyword;
  std::size_t line = 0;  ///< where it starts
  std::vector<std::string> words;
  std::string row;
};

class Lexer {
 public:
  Lexer(std::streambuf& in, std::string name);

  /// From now on lines that do not start with '.' are rows of `inputs` +
  /// `outputs` characters.
  void set_row_width(unsigned inputs, unsigned outputs);
  /// The next line; false at the end of the input.
  bool next(Line& out);
  /// The number of the last line read.
  std::size_t line() const { return line_; }

  /// Throws `Error` (kind input): "NAME, line N: WHAT".
  [[noreturn]] void fail(std::size_t line, const std::string& what) const;

 private:
  static constexpr int kEnd = -1;
  int get();
  void skip_line();
  void read_words(int first, Line& out);
  void read_row(int first, Line& out);

  std::streambuf& in_;
  std::string name_;
  std::string pending_;  // bytes looked at for a byte order mark, not yet handed out
  std::size_t line_ = 0;
  bool rows_ = false;
  unsigned inputs_ = 0, outputs_ = 0;
};

}  // namespace brevot::pla
