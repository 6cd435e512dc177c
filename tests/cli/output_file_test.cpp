// \brief -o and --svg as the program runs them, onto whatever is at the
// path: files keep their mode and owner, new files follow the umask, links
// are followed and stay links, FIFOs and character devices are written
// through, directories are refused, a failure leaves the old file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/run_program.hpp"
#include "support/temp_dir.hpp"

namespace brevot {
namespace {

using testing::RunOptions;
using testing::TempDir;

constexpr const char* kPla = ".i 2\n.o 1\n10 1\n11 1\n.e\n";
constexpr const char* kMinimised = ".i 2\n.o 1\n.type f\n.p 1\n1- 1\n.e\n";

testing::RunResult run_in(const TempDir& dir, std::vector<std::string> args, bool unprivileged = false) {
  RunOptions options;
  options.args = std::move(args);
  options.args.push_back("f.pla");
  options.unprivileged = unprivileged;
  options.sigpipe_default = true;
  options.timeout = 30;
  return testing::run_program(dir.path.string(), "", options);
}

struct stat lstat_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Only the names given are left in the folder: no temporary file.
void expect_entries(const TempDir& dir, std::size_t count) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, count);
}

TEST(OutputFile, AnExistingFileKeepsItsModeAndOwner) {
  TempDir dir;
  dir.write("f.pla", kPla);
  dir.write("out.pla", "old\n");
  const auto out = dir.path / "out.pla";
  ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
  }
  const testing::RunResult r = run_in(dir, {"-o", "out.pla"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("out.pla"), kMinimised);
  const struct stat st = lstat_of(out);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  expect_entries(dir, 2);
}

TEST(OutputFile, ANewFileFollowsTheUmask) {
  TempDir dir;
  dir.write("f.pla", kPla);
  const mode_t saved = ::umask(027);  // inherited by the program
  const testing::RunResult r = run_in(dir, {"-o", "new.pla", "--svg", "new.svg"});
  ::umask(saved);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("new.pla"), kMinimised);
  for (const char* name : {"new.pla", "new.svg"})
    EXPECT_EQ(lstat_of(dir.path / name).st_mode & 07777, 0640u) << name;
  expect_entries(dir, 3);
}

// A chain of two links to a 0640 file, and a link whose file does not exist yet.
TEST(OutputFile, LinksAreFollowedAndStayLinks) {
  TempDir dir;
  dir.write("f.pla", kPla);
  std::filesystem::create_directory(dir.path / "sub");
  dir.write("sub/target.pla", "old\n");
  ASSERT_EQ(::chmod((dir.path / "sub/target.pla").c_str(), 0640), 0);
  std::filesystem::create_symlink("target.pla", dir.path / "sub/inner");
  std::filesystem::create_symlink("sub/inner", dir.path / "outer");
  std::filesystem::create_symlink("../made.svg", dir.path / "sub/dangling");
  const testing::RunResult r = run_in(dir, {"-o", "outer", "--svg", "sub/dangling"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::filesystem::read_symlink(dir.path / "outer"), "sub/inner");
  EXPECT_EQ(std::filesystem::read_symlink(dir.path / "sub/inner"), "target.pla");
  EXPECT_EQ(std::filesystem::read_symlink(dir.path / "sub/dangling"), "../made.svg");
  EXPECT_EQ(dir.read("sub/target.pla"), kMinimised);
  EXPECT_EQ(lstat_of(dir.path / "sub/target.pla").st_mode & 07777, 0640u);
  EXPECT_EQ(dir.read("made.svg").rfind("<?xml", 0), 0u);
}

// A file of several names (hard links) is written in place: every name
// still shows the one file, which holds the new text.
TEST(OutputFile, AFileOfSeveralNamesStaysOneFile) {
  TempDir dir;
  dir.write("f.pla", kPla);
  dir.write("out.pla", std::string(5000, 'x'));
  ASSERT_EQ(::link((dir.path / "out.pla").c_str(), (dir.path / "other.pla").c_str()), 0);
  const testing::RunResult r = run_in(dir, {"-o", "out.pla"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lstat_of(dir.path / "out.pla").st_ino, lstat_of(dir.path / "other.pla").st_ino);
  EXPECT_EQ(dir.read("other.pla"), kMinimised);
}

// Reads the FIFO at `path` until its writer closes it, for at most 20 s.
// The end is told by POLLHUP, so a reader that comes before the writer, or
// a FIFO replaced by a regular file, does not pass for an empty text.
std::string read_fifo(const std::filesystem::path& path, bool& ended) {
  ended = false;
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[4096];
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k > 0) {
      text.append(buf, static_cast<std::size_t>(k));
    } else if (k == 0 && (p.revents & POLLHUP) != 0) {
      ended = true;
      break;
    }
  }
  ::close(fd);
  return text;
}

TEST(OutputFile, AFifoIsWrittenThroughToItsReader) {
  TempDir dir;
  dir.write("f.pla", kPla);
  const auto fifo = dir.path / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string got;
  bool ended = false;
  std::thread reader([&] {
    // Late, so that the program waits for its reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    got = read_fifo(fifo, ended);
  });
  const testing::RunResult r = run_in(dir, {"-o", "pipe"});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ended);
  EXPECT_EQ(got, kMinimised);
  EXPECT_TRUE(S_ISFIFO(lstat_of(fifo).st_mode));
  expect_entries(dir, 2);
}

// A reader that leaves before the end: a message and status 1, not an end
// by SIGPIPE. The output (a parity function's 8,192 cubes) is larger than
// the pipe's buffer, so the program is still writing when the reader goes.
TEST(OutputFile, AFifoReaderThatLeavesIsAnError) {
  TempDir dir;
  std::string pla = ".i 14\n.o 1\n";
  for (unsigned m = 0; m < (1u << 14); ++m) {
    if (__builtin_popcount(m) % 2 == 0) continue;
    for (int v = 13; v >= 0; --v) pla += ((m >> v) & 1) ? '1' : '0';
    pla += " 1\n";
  }
  dir.write("f.pla", pla + ".e\n");
  const auto fifo = dir.path / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] {
    // Close-on-exec, or the program would inherit a reader of its own.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    pollfd p{fd, POLLIN, 0};
    char buf[16];
    if (::poll(&p, 1, 20000) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t k = ::read(fd, buf, sizeof buf);
      if (k > 0) got.assign(buf, static_cast<std::size_t>(k));
    }
    ::close(fd);
  });
  const testing::RunResult r = run_in(dir, {"-a", "A", "--format", "cubes", "-o", "pipe"});
  reader.join();
  EXPECT_EQ(got.size(), 16u);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brevot: pipe: cannot write: Broken pipe\n");
}

// A device node made in the test's own folder (never the system's
// /dev/null): it stays the same device, and the run succeeds.
TEST(OutputFile, ACharacterDeviceIsWrittenThrough) {
  TempDir dir;
  dir.write("f.pla", kPla);
  const auto node = dir.path / "null";
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  const int probe = ::open(node.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened in this folder";
  ::close(probe);
  const testing::RunResult r = run_in(dir, {"-o", "null", "--svg", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const struct stat st = lstat_of(node);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  expect_entries(dir, 2);
}

TEST(OutputFile, RefusalsAndFailuresLeaveWhatIsThere) {
  TempDir dir;
  dir.write("f.pla", kPla);
  std::filesystem::create_directory(dir.path / "folder");
  testing::RunResult r = run_in(dir, {"-o", "folder"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brevot: folder: is a directory, not a file to write to; nothing written\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "folder"));

  // A folder the program may not write in: the file there is left whole.
  if (::geteuid() == 0) {
    dir.write("folder/out.pla", "old\n");
    ASSERT_EQ(::chmod((dir.path / "folder/out.pla").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    r = run_in(dir, {"-o", "folder/out.pla"}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brevot: folder/out.pla: cannot write a temporary file beside it: Permission denied\n");
    EXPECT_EQ(dir.read("folder/out.pla"), "old\n");
    expect_entries(dir, 2);
  }
}

}  // namespace
}  // namespace brevot
