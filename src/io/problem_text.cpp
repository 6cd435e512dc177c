/*
 * Reads a problem file or input stream whole into one string, refusing input larger than a bound,
 * and wraps text already held in memory as an input stream. Both readers grow the string through
 * room_for_chunk and check the count after every read, so no more than the bound plus one chunk is
 * ever held. Going past the bound raises an Error whose message depends on whether the bound is
 * the default problem file bound. TextStream reads the caller's text in place, without copying it.
 */
#include "io/problem_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "brevot/error.hpp"

namespace brevot {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

[[noreturn]] void too_large(const std::string& name, std::size_t bound) {
  // Only the default bound gives problem_too_large; any other bound, passed by a caller, reports
  // input_too_large.
  throw Error(bound == kMaxProblemFileBytes ? MessageId::problem_too_large : MessageId::input_too_large,
              {name, std::to_string(bound)});
}

// Makes room for one more chunk, never beyond the bound plus one chunk.
void room_for_chunk(std::string& text, std::size_t used, std::size_t bound) {
  if (text.size() >= used + kChunk) return;
  // Growth doubles but stops at bound plus one chunk: from empty, want = min(max(65536, 0), bound
  // + 65536) = 65536; at size 131072 full, want = max(196608, 262144) = 262144.
  const std::size_t want = std::min(std::max(used + kChunk, text.size() * 2), bound + kChunk);
  text.resize(want);
}

// Closes a descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

}  // namespace

bool read_problem_text(const std::string& path, std::string& text, std::size_t bound) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const Descriptor guard{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  text.clear();
  if (S_ISREG(st.st_mode)) {
    // A regular file's size is checked before anything is allocated, so an oversized file is
    // refused without reading it.
    if (static_cast<std::uint64_t>(st.st_size) > bound) too_large(path, bound);
    // Its size now, and room to see the end of the file (or that it grew).
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
  }
  std::size_t used = 0;
  for (;;) {
    // For an unchanged regular file the extra byte is still free after its size is read, so the
    // read that returns 0 comes without growing the string.
    if (used == text.size()) room_for_chunk(text, used, bound);
    const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error(MessageId::read_failed, {path});
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > bound) too_large(path, bound);
  }
  text.resize(used);
  return true;
}

std::string read_problem_text(std::istream& in, const std::string& name, std::size_t bound) {
  std::string text;
  std::size_t used = 0;
  std::streambuf* buf = in.rdbuf();
  for (;;) {
    room_for_chunk(text, used, bound);
    const std::streamsize got =
        buf == nullptr ? 0 : buf->sgetn(text.data() + used, static_cast<std::streamsize>(text.size() - used));
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
    if (used > bound) too_large(name, bound);
  }
  // Bytes taken through sgetn bypass the stream's state, so the end is marked here.
  in.setstate(std::ios::eofbit);
  text.resize(used);
  return text;
}

TextStream::Buffer::Buffer(std::string_view text) {
  char* p = const_cast<char*>(text.data());  // only ever read
  setg(p, p, p + text.size());
}

// The istream base is built before buffer_, so it starts with no buffer and is pointed at buffer_
// once that exists.
TextStream::TextStream(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

}  // namespace brevot
