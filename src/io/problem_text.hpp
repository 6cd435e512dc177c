// \brief A problem file held in memory: read once, whole and bounded, then
// shared by the echo (as a stream) and the reader (line by line).
//
// The bound is the size of the largest problem file the reader accepts:
//   - the number of variables and every line before it: 1 MiB in all
//     (kMaxHeadBytes);
//   - two count lines of at most 6 characters and a CR LF line end each;
//   - 65535 ON and 65535 DC cube lines of 255 cube characters, the 10
//     characters that may follow a cube, and a CR LF line end each;
// 1048576 + 2 x 8 + 131070 x 267 = 36044282 bytes. A file larger than that is
// refused as soon as more has been read, and no more than the bound plus one
// read chunk is ever held.
#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

#include "brevot/problem.hpp"

namespace brevot {

/// Bytes before the ON count line: the number of variables and the lines
/// before it, line ends included.
inline constexpr std::size_t kMaxHeadBytes = std::size_t{1} << 20;
/// Characters of a count line, line end excluded.
inline constexpr std::size_t kMaxCountLine = 6;
/// Characters a cube line may carry after its cube.
inline constexpr std::size_t kMaxTrailing = 10;
/// The largest problem file, in bytes (see above).
inline constexpr std::size_t kMaxProblemFileBytes =
    kMaxHeadBytes + 2 * (kMaxCountLine + 2) + 2 * std::size_t{65535} * (255 + kMaxTrailing + 2);

/// Reads the file `path` whole (a regular file, a pipe, a FIFO, a device).
/// False when it cannot be opened or is a directory; raises an `Error` when
/// it is larger than `bound` or cannot be read. No more than the bound plus
/// one read chunk is ever held.
bool read_problem_text(const std::string& path, std::string& text, std::size_t bound = kMaxProblemFileBytes);

/// Reads `in` to its end, the same way bounded; `name` appears in messages.
std::string read_problem_text(std::istream& in, const std::string& name,
                              std::size_t bound = kMaxProblemFileBytes);

/// The text of `problem` in the problem file layout (what
/// `write_problem_file` writes).
std::string problem_file_text(const Problem& problem);

/// An input stream over text that the caller keeps alive and unchanged.
class TextStream : public std::istream {
 public:
  explicit TextStream(std::string_view text);

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(std::string_view text);
  };
  Buffer buffer_;
};

}  // namespace brevot
