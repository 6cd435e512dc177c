// \brief The result file: an output file whose every write is checked, the
// echo of the problem's cube lists (`fprtin`) and the cover written to the
// screen and the file together (`fprtout`).
#pragma once

#include <cstdio>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace brevot {

/// A text file written through stdio. A write, flush or close that fails
/// raises an `Error` with "Error writing file, NAME" and
/// "Program terminated.": a full disk or a device that refuses data never
/// goes unnoticed.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  /// Closes the file if it is still open (errors are checked as in close()).
  ~TextFile();

  /// Opens `name` with the stdio `mode`; false when it cannot be opened (a
  /// directory included).
  bool open(const std::string& name, const char* mode);
  bool is_open() const { return f_ != nullptr; }
  const std::string& name() const { return name_; }

  /// Takes an advisory lock on the whole file (flock), waiting while another
  /// holder has it, so that what is written until `unlock` or `close` lands
  /// whole among the writers that lock it too. A file that cannot be locked
  /// is written all the same.
  void lock();
  void unlock();

  void put(std::string_view text);
  void put(char c);
  /// Hands everything written so far to the system.
  void flush();
  void close();

 private:
  [[noreturn]] void write_failed();
  void write_pending();

  // Text is gathered here and handed to the file in chunks, at `flush` and
  // at `close`; an error leaves what is pending unwritten.
  static constexpr std::size_t kChunk = 4096;
  std::string pending_;

  std::FILE* f_ = nullptr;
  std::string name_;
};

/// Copies one cube list of the problem file `in` to the end of `out`, a word per line.
/// `ondc` = 0: `in` is at its start and the number of variables is skipped
/// first; `ondc` = 1: `in` is where the first call left it. Stops quietly at
/// the end of the file, and copies nothing when the count is not a number or
/// is negative.
void fprtin(std::istream& in, std::string& out, int ondc);

/// The echo that opens a run's block in the result file: "ON ARRAY", the ON
/// list of the problem file `text` as `fprtin` copies it (the cubes as
/// typed), "DC ARRAY", the DC list, a blank line. Both front ends write it.
std::string echo_block(std::string_view text);

/// The heading of the cover in a run's block (and on the dialogue's screen).
inline constexpr std::string_view kCoverHeading = "\nMINIMUM COVER\n-------------\n";

/// Writes every cube of the cover `s` (as written, variable n - 1 first), one
/// per line, to standard output and to `out`, character by character.
void fprtout(std::span<const std::string> s, TextFile& out);

/// The five lines of a run's report, as the screen and the result file show
/// them; `algorithm` is what follows "running algorithm" (the menu number).
std::string run_report(double generation_seconds, double minimisation_seconds, unsigned cubes,
                       long memory_bytes, std::string_view algorithm);

/// The line that closes a run's block in the result file.
inline constexpr std::string_view kRunSeparator = "\n==================================================\n";

}  // namespace brevot
