// \brief Whole outputs written to a path (see output_file.hpp).
#include "cli/output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace brevot::cli {
namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

struct Target {
  std::string path;               // with every link followed
  std::optional<struct stat> st;  // empty: nothing there yet
  std::string error;              // why it could not be resolved
};

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

Target resolve(const std::string& path) {
  Target t;
  t.path = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (lstat(t.path.c_str(), &st) != 0) {
      if (errno != ENOENT) t.error = std::strerror(errno);
      return t;  // a new file (its folder is looked at when it is created)
    }
    if (!S_ISLNK(st.st_mode)) {
      t.st = st;
      return t;
    }
    if (links == kMaxLinks) {
      t.error = std::strerror(ELOOP);
      return t;
    }
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t k = 0;
    while ((k = readlink(t.path.c_str(), buf.data(), buf.size())) >= static_cast<ssize_t>(buf.size()))
      buf.resize(buf.size() * 2);  // the link changed since lstat
    if (k < 0) {
      t.error = std::strerror(errno);
      return t;
    }
    const std::string to(buf.data(), static_cast<std::size_t>(k));
    t.path = !to.empty() && to[0] == '/' ? to : folder_of(t.path) + to;
  }
}

bool write_all(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t k = ::write(fd, text.data() + written, text.size() - written);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return false;
    if (k == 0) {
      errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(k);
  }
  return true;
}

// A new file beside `path`, opened for writing with `mode` (less the umask);
// -1 with errno set when none could be made.
int make_temporary(const std::string& path, mode_t mode, std::string& temp) {
  const std::string folder = folder_of(path);
  const std::string base = path.substr(folder.size());
  // A hidden name, short enough for any file name limit.
  const std::string stem = folder + "." + (base.size() <= 200 ? base : std::string("brevot")) + ".";
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 rng(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem;
    for (int i = 0; i < 6; ++i) temp += kChars[rng() % (sizeof kChars - 1)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The regular file (or nothing) at `target` replaced by a new file holding `text`.
std::string replace(const std::string& shown, const Target& target, std::string_view text) {
  std::string temp;
  // A new file is made as any program makes one, 0666 less the umask; an
  // existing one's mode is set once the owner is.
  const int fd = make_temporary(target.path, target.st ? 0600 : 0666, temp);
  if (fd < 0) return shown + ": cannot write a temporary file beside it: " + std::strerror(errno);
  bool ok = true;
  if (target.st) {
    // The owner where permitted (root), else at least the group where the
    // user belongs to it; the mode after, as a change of owner clears set-ID bits.
    if (::fchown(fd, target.st->st_uid, target.st->st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), target.st->st_gid);
    }
    ok = ::fchmod(fd, target.st->st_mode & 07777) == 0;
  }
  ok = ok && write_all(fd, text) && ::fsync(fd) == 0;
  const int saved = errno;
  if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), target.path.c_str()) != 0) {
    const std::string reason = std::strerror(ok ? errno : saved);
    ::unlink(temp.c_str());
    return shown + ": cannot write: " + reason;
  }
  // The rename itself made lasting.
  const std::string folder = folder_of(target.path);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// A character device or FIFO written where it is (`flags` adds O_TRUNC for a
// regular file written in place).
std::string write_through(const std::string& shown, const Target& target, std::string_view text,
                          int flags = 0) {
  int fd = -1;
  while ((fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags)) < 0 && errno == EINTR) {
  }
  if (fd < 0) return shown + ": cannot write: " + std::strerror(errno);
  // A reader that goes away is an error to report (EPIPE), not a signal
  // that ends the program without a word.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool swapped = ::sigaction(SIGPIPE, &ignore, &before) == 0;
  const bool ok = write_all(fd, text);
  const int saved = errno;
  if (swapped) ::sigaction(SIGPIPE, &before, nullptr);
  if (::close(fd) != 0 || !ok) return shown + ": cannot write: " + std::strerror(ok ? errno : saved);
  return {};
}

}  // namespace

std::string write_output_file(const std::string& path, std::string_view text) {
  const Target target = resolve(path);
  if (!target.error.empty()) return path + ": cannot write: " + target.error;
  // A file of several names is one file: a new one renamed over this name
  // would part it from the others, so it is written in place.
  if (target.st && S_ISREG(target.st->st_mode) && target.st->st_nlink > 1)
    return write_through(path, target, text, O_TRUNC);
  if (!target.st || S_ISREG(target.st->st_mode)) return replace(path, target, text);
  const mode_t type = target.st->st_mode & S_IFMT;
  if (type == S_IFCHR || type == S_IFIFO) return write_through(path, target, text);
  const char* what = type == S_IFDIR ? "a directory" : type == S_IFBLK ? "a block device" : "a socket";
  return path + ": is " + what + ", not a file to write to; nothing written";
}

}  // namespace brevot::cli
