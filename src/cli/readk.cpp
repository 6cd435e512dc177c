/*
 * Reads console input for the cube-entry dialogue and stores the result. Every Keyboard read
 * flushes stdout first and skips white space through skip_blanks. The character that ends a token
 * is pushed back, so the next read sees it. readk builds the problem text by asking for a count
 * and then for each cube, answering bad entries with the beep and asking again. replace_in_dat
 * then puts that text into "in.dat" through a temporary file and a rename.
 */
#include "cli/readk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "brevot/error.hpp"
#include "runtime/memory.hpp"

namespace brevot {

namespace {
constexpr long long kMaxCubes = 65535;  // cube counts are 16-bit

bool is_blank(int c) { return c != EOF && std::isspace(c) != 0; }

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
}  // namespace

int Keyboard::skip_blanks() {
  int c = get();
  while (is_blank(c)) c = get();
  return c;
}

Input Keyboard::number(long long& value) {
  before_read();
  int c = skip_blanks();
  if (c == EOF) return Input::end;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = get();
  }
  if (c == EOF || std::isdigit(c) == 0) {
    if (c != EOF) unget(c);
    return Input::invalid;
  }
  long long v = 0;
  while (c != EOF && std::isdigit(c) != 0) {
    // Capping each step at kSaturation keeps v * 10 + 9 far below the long long limit, so any run
    // of digits cannot overflow; 2^40 * 10 + 9 is about 1.1e13.
    v = std::min(v * 10 + (c - '0'), kSaturation);
    c = get();
  }
  // The first non-digit is pushed back, so the rest of the line stays for the caller, for example
  // for discard_line.
  if (c != EOF) unget(c);
  value = negative ? -v : v;
  return Input::ok;
}

Input Keyboard::word(std::string& text) {
  before_read();
  int c = skip_blanks();
  if (c == EOF) return Input::end;
  text.clear();
  while (c != EOF && !is_blank(c)) {
    text.push_back(static_cast<char>(c));
    c = get();
  }
  if (c != EOF) unget(c);
  return Input::ok;
}

Input Keyboard::line(std::string& text) {
  before_read();
  text.clear();
  int c = get();
  if (c == EOF) return Input::end;
  while (c != EOF && c != '\n') {
    text.push_back(static_cast<char>(c));
    c = get();
  }
  // "ab\r\n" yields "ab"; a final "\r" with no line end after it is kept, because the check needs
  // c == '\n'.
  if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
  return Input::ok;
}

bool Keyboard::discard_line() {
  before_read();
  int c = get();
  while (c != EOF && c != '\n') c = get();
  // True only when a line end was consumed; at the end of input the partial line is still dropped.
  return c == '\n';
}

Input Keyboard::next_nonblank(char& c) {
  before_read();
  const int got = skip_blanks();
  if (got == EOF) return Input::end;
  c = static_cast<char>(got);
  return Input::ok;
}

bool readk(Keyboard& kb, int ondc, unsigned n, std::string& text) {
  if (ondc == 0) {
    // Refused now rather than after the whole entry: a directory in the way
    // or a folder where no file can be created.
    struct stat st {};
    // A missing in.dat passes, since stat fails. Creating the temporary file and renaming it need
    // write and search permission on ".".
    if ((stat("in.dat", &st) == 0 && S_ISDIR(st.st_mode)) || access(".", W_OK | X_OK) != 0) {
      throw Error(MessageId::in_dat_unavailable);
    }
    // Starting the ON list assigns text rather than appending, so anything held before is dropped.
    text = std::to_string(n) + "\n";
  }

  long long p = 0;
  for (;;) {
    say("Enter number of cubes -> ");
    const Input got = kb.number(p);
    if (got == Input::end) return false;
    // An invalid or out-of-range entry has the rest of its line dropped, together with the unread
    // offending character, so stray input does not answer the next prompt.
    if (got == Input::ok && p >= 0 && p <= kMaxCubes) break;
    kb.discard_line();
    kb.beep();
  }
  text += std::to_string(p) + "\n";

  alloc_point(MessageId::alloc_readk_cube);
  std::string cube;
  // i advances only on an accepted cube, so a refused word asks for the same cube number again.
  for (long long i = 1; i <= p;) {
    say("Enter cube number " + std::to_string(i) + " -> ");
    // A word of any length is read whole; memory refused for it is this
    // point's failure.
    if (in_alloc_region(MessageId::alloc_readk_cube, [&] { return kb.word(cube); }) == Input::end)
      return false;
    // With n = 3, "10x" is accepted and "10" is refused here.
    if (cube.size() != n) {
      kb.beep();
      say("Invalid number of variables !\n");
      continue;
    }
    if (!std::all_of(cube.begin(), cube.end(),
                     [](char c) { return c == '0' || c == '1' || c == 'x' || c == 'X'; })) {
      kb.beep();
      say("Invalid character(s) in input !\n");
      continue;
    }
    text += cube;
    text += '\n';
    ++i;
  }
  return true;
}

void replace_in_dat(const std::string& text) {
  // A name of its own in the same folder, so that the rename stays within
  // one file system; created with the permissions a new in.dat would get.
  std::string temp;
  int fd = -1;
  // Up to 1000 names are tried, each made from the process id and k. O_EXCL makes open fail
  // instead of reusing an existing file, and any error other than EEXIST ends the search.
  for (unsigned k = 0; fd < 0 && k < 1000; ++k) {
    temp = ".in.dat." + std::to_string(getpid()) + "." + std::to_string(k);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw Error(MessageId::in_dat_unavailable);
  std::size_t done = 0;
  bool ok = true;
  // A short write continues from done, and a write interrupted by a signal is tried again.
  while (ok && done < text.size()) {
    const ssize_t k = write(fd, text.data() + done, text.size() - done);
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k < 0 && errno != EINTR) {
      ok = false;
    }
  }
  // The data is synced before the rename, so the new in.dat has its content on disk. close runs
  // even after an earlier failure, because it stands first in the expression.
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), "in.dat") == 0) return;
  // On any failure the temporary file is removed and in.dat keeps its old content.
  unlink(temp.c_str());
  throw Error(MessageId::write_failed, {"in.dat"});
}

}  // namespace brevot
