// The dialogue beyond the golden cases: the end of input at every prompt,
// very long entries, a read-only problem file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/golden_support.hpp"
#include "io/problem_text.hpp"

namespace {

using namespace brevot::testing;

// Input cut after every line of a golden case: the program ends cleanly
// (status 0) and its output is the start of the complete dialogue's. The
// cases cover both menus, the file name prompts, keyboard entry with
// refusals, the closing question and a second run.
TEST(Dialogue, EndOfInputAtEveryPromptEndsCleanly) {
  for (const char* name : {"keyboard_entry", "two_runs_append", "invalid_menu_entries"}) {
    const fs::path dir = kGolden / name;
    const std::string input = slurp(dir / "stdin");
    const std::string expected = slurp(dir / "expected" / "stdout");
    for (std::size_t cut = 0;; cut = input.find('\n', cut) + 1) {
      SCOPED_TRACE(std::string(name) + ", input cut after byte " + std::to_string(cut));
      TempDir tmp;
      const RunResult r = run_case_input(dir, input.substr(0, cut), tmp);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(difference(expected, r.out, true), "");
      if (cut == input.size() || input.find('\n', cut) == std::string::npos) break;
    }
  }
}

// Output of a dialogue with all times and memory figures masked.
struct Outcome {
  int status;
  std::string out;
  std::map<std::string, std::string> files;
};

Outcome outcome(const std::string& input, const fs::path& files = {}) {
  TempDir tmp;
  if (!files.empty()) fs::copy(files, tmp.path, fs::copy_options::recursive);
  const RunResult r = run_program(tmp.path.string(), input);
  Outcome o{r.timed_out ? -2000 : r.status, mask_all(r.out), {}};
  for (auto& [file, content] : files_under(tmp.path)) o.files[file] = mask_all(content);
  return o;
}

// An entry of any length is read and refused (or taken) like a short one.
TEST(Dialogue, VeryLongEntriesBehaveLikeShortOnes) {
  const std::string mega(1 << 20, '7');
  const std::string letters(1 << 20, 'q');
  const std::string blanks(1 << 20, ' ');
  const fs::path files = kGolden / "file_algorithm_c" / "files";
  const std::string long_name(200, 'n');
  struct Case {
    const char* what;
    std::string long_input;
    std::string short_input;
  } cases[] = {
      {"digits beyond any integer, first menu", "k\n" + mega + "\n3\n3\n", "k\n9\n3\n3\n"},
      {"letters, second menu", "k\n3\n" + letters + "\n3\n", "k\n3\nq\n3\n"},
      {"blanks before a choice", "k\n" + blanks + "3\n" + blanks + "\n3\n", "k\n3\n3\n"},
      {"long result file name", "k\n3\n2\np4.dat\n" + long_name + "\nn\n",
       "k\n3\n2\np4.dat\nresult.txt\nn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome a = outcome(c.long_input, files);
    const Outcome b = outcome(c.short_input, files);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.files.size(), b.files.size());
  }
  // The long result file name is used in full.
  const Outcome named = outcome("k\n3\n2\np4.dat\n" + long_name + "\nn\n", files);
  ASSERT_EQ(named.files.count(long_name), 1u);
  EXPECT_EQ(named.files.at(long_name),
            slurp(kGolden / "file_algorithm_c" / "expected" / "files" / "result.txt"));

  // A problem file name far longer than any file name is reported in full.
  const std::string huge_name(5000, 'p');
  const Outcome missing = outcome("k\n3\n2\n" + huge_name + "\n\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.out.ends_with("-> Error opening file, " + huge_name + "\nProgram Terminated - 1\n"));
}

// The problem file is only read: one the user may not write is accepted.
TEST(Dialogue, ReadOnlyProblemFileIsRead) {
  const fs::path dir = kGolden / "file_algorithm_c";
  TempDir tmp;
  fs::copy(dir / "files", tmp.path, fs::copy_options::recursive);
  chmod(tmp.path.c_str(), 0777);
  chmod((tmp.path / "p4.dat").c_str(), 0444);
  RunOptions options;
  options.unprivileged = true;  // root could write it anyway
  const RunResult r = run_program(tmp.path.string(), slurp(dir / "stdin"), options);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(difference(slurp(dir / "expected" / "stdout"), r.out), "");
  EXPECT_EQ(difference(slurp(dir / "expected" / "files" / "result.txt"), slurp(tmp.path / "result.txt")), "");
}

// The problem file is read once, whole: a named pipe works like a file; an
// endless or oversized file is refused once the bound is passed, before the
// result file is opened.
TEST(Dialogue, ProblemFileIsReadOnceAndBounded) {
  const fs::path dir = kGolden / "file_algorithm_c";
  {
    SCOPED_TRACE("named pipe");
    TempDir tmp;
    ASSERT_EQ(mkfifo((tmp.path / "p4.dat").c_str(), 0600), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      alarm(60);
      const std::string text = slurp(dir / "files" / "p4.dat");
      const int fd = open((tmp.path / "p4.dat").c_str(), O_WRONLY);
      const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      _exit(ok ? 0 : 1);
    }
    const RunResult r = run_program(tmp.path.string(), slurp(dir / "stdin"));
    int ws = 0;
    waitpid(writer, &ws, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(difference(slurp(dir / "expected" / "stdout"), r.out), "");
    EXPECT_EQ(difference(slurp(dir / "expected" / "files" / "result.txt"), tmp.read("result.txt")), "");
  }
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {{"an endless device", "/dev/zero"}, {"a file one byte over the bound", "big.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    { std::ofstream(tmp.path / "big.dat") << "3\n0\n0\n"; }
    fs::resize_file(tmp.path / "big.dat", brevot::kMaxProblemFileBytes + 1);
    const RunResult r = run_program(tmp.path.string(), "k\n3\n2\n" + c.file + "\n\nn\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with("-> Error in input file " + c.file + ": it is larger than " +
                                std::to_string(brevot::kMaxProblemFileBytes) +
                                " bytes, the largest problem file.\nProgram terminated.\n"))
        << r.out;
    EXPECT_FALSE(fs::exists(tmp.path / "out.dat"));
  }
}

// Runs the program in `dir` on `input`, with standard output on /dev/full
// (`full`) or on a pipe nobody reads (its read end closed), and SIGPIPE at
// its default as a shell leaves it. Returns the status and standard error.
std::pair<int, std::string> run_with_failing_stdout(const fs::path& dir, const std::string& input,
                                                    bool full) {
  int in_fd[2], out_fd[2], err_fd[2];
  if (pipe(in_fd) != 0 || pipe(out_fd) != 0 || pipe(err_fd) != 0) return {-1000, ""};
  if (write(in_fd[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {-1000, ""};
  close(in_fd[1]);
  close(out_fd[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    const int out = full ? open("/dev/full", O_WRONLY) : out_fd[1];
    dup2(in_fd[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err_fd[1], STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(120);
    execl(BREVOT_BINARY, BREVOT_BINARY, static_cast<char*>(nullptr));
    _exit(122);
  }
  close(in_fd[0]);
  close(out_fd[1]);
  close(err_fd[1]);
  std::string err;
  char buf[4096];
  for (ssize_t k; (k = read(err_fd[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(k));
  close(err_fd[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  return {WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws), err};
}

// A write error on standard output never cuts the result file: the run
// completes its block, then the program ends with a message on standard
// error and status 1 (no second run, though one was asked for).
TEST(Dialogue, StandardOutputFailureEndsAfterTheBlock) {
  const fs::path dir = kGolden / "file_algorithm_c";
  const std::string input = "k\n3\n2\np4.dat\nresult.txt\ny\n3\n2\np4.dat\nresult.txt\nn\n";
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "/dev/full" : "closed pipe");
    TempDir tmp;
    fs::copy(dir / "files", tmp.path, fs::copy_options::recursive);
    const auto [status, err] = run_with_failing_stdout(tmp.path, input, full);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "Error writing standard output\nProgram terminated.\n");
    EXPECT_EQ(difference(slurp(dir / "expected" / "files" / "result.txt"), tmp.read("result.txt")), "");
  }
  // Ending before any block: the same message and status.
  TempDir tmp;
  const auto [status, err] = run_with_failing_stdout(tmp.path, "k\n3\n", true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "Error writing standard output\nProgram terminated.\n");
}

// A run appends its block under an advisory lock: while another holder has
// the lock, the run waits and writes nothing; then its block lands whole
// after what the other holder wrote.
TEST(Dialogue, ResultBlockIsAppendedUnderALock) {
  const fs::path dir = kGolden / "file_algorithm_c";
  TempDir tmp;
  fs::copy(dir / "files", tmp.path, fs::copy_options::recursive);
  const fs::path result = tmp.path / "result.txt";
  const int held = open(result.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    const RunResult r = run_program(tmp.path.string(), slurp(dir / "stdin"));
    _exit(r.status == 0 && difference(slurp(dir / "expected" / "stdout"), r.out).empty() ? 0 : 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int ws = 0;
  EXPECT_EQ(waitpid(runner, &ws, WNOHANG), 0) << "the run did not wait for the lock";
  EXPECT_EQ(tmp.read("result.txt"), "");
  const std::string other = "another writer's block\n";
  ASSERT_EQ(write(held, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  flock(held, LOCK_UN);
  close(held);
  waitpid(runner, &ws, 0);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  EXPECT_EQ(difference(other + slurp(dir / "expected" / "files" / "result.txt"), tmp.read("result.txt")), "");
}

// Keyboard entry replaces in.dat only once both lists are in: input cut
// anywhere before leaves the old in.dat as it was.
TEST(Dialogue, KeyboardEntryReplacesInDatOnlyWhenComplete) {
  const fs::path dir = kGolden / "keyboard_entry";
  const std::string input = slurp(dir / "stdin");
  const std::string before = slurp(dir / "files" / "in.dat");
  const std::string after = slurp(dir / "expected" / "files" / "in.dat");
  for (std::size_t cut = 0; cut < input.size(); cut = input.find('\n', cut) + 1) {
    SCOPED_TRACE("input cut after byte " + std::to_string(cut));
    TempDir tmp;
    const RunResult r = run_case_input(dir, input.substr(0, cut), tmp);
    EXPECT_EQ(r.status, 0);
    const bool complete = r.out.find("Enter output filename") != std::string::npos;
    EXPECT_EQ(tmp.read("in.dat"), complete ? after : before);
    for (const auto& [name, content] : files_under(tmp.path)) {  // no temporary file left behind
      EXPECT_TRUE(name == "in.dat" || name == "out.dat") << name;
    }
  }
}

// A dialogue whose input is given in two parts: the second part is sent
// once the first part's output shows `marker`, and after `between` ran.
RunResult run_in_two_parts(const fs::path& dir, const std::string& first, const std::string& marker,
                           const std::function<void()>& between, const std::string& second) {
  RunResult r;
  int in_fd[2], out_fd[2];
  if (pipe(in_fd) != 0 || pipe(out_fd) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_fd[0], STDIN_FILENO);
    dup2(out_fd[1], STDOUT_FILENO);
    for (int fd : {in_fd[0], in_fd[1], out_fd[0], out_fd[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(120);
    alarm(60);
    execl(BREVOT_BINARY, BREVOT_BINARY, static_cast<char*>(nullptr));
    _exit(122);
  }
  close(in_fd[0]);
  close(out_fd[1]);
  char buf[4096];
  auto send = [&](const std::string& text) {
    return write(in_fd[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  bool ok = send(first);
  while (ok && r.out.find(marker) == std::string::npos) {
    const ssize_t k = read(out_fd[0], buf, sizeof buf);
    if (k <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(k));
  }
  between();
  if (ok) ok = send(second);
  close(in_fd[1]);
  for (ssize_t k; (k = read(out_fd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(k));
  close(out_fd[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
  return r;
}

// Two keyboard sessions in one folder: each minimises the problem it was
// given, although the other replaced in.dat in between.
TEST(Dialogue, KeyboardEntryMinimisesWhatWasEntered) {
  const fs::path dir = kGolden / "keyboard_entry";
  const std::string input = slurp(dir / "stdin");
  const std::size_t split = input.rfind("\n\nn\n") + 1;  // before the output file name
  TempDir tmp;
  RunResult other;
  const RunResult r = run_in_two_parts(
      tmp.path, input.substr(0, split), "Enter output filename",
      [&] { other = run_program(tmp.path.string(), "k\n1\n1\n2\n1\n00\n0\nother.dat\nn\n"); },
      input.substr(split));
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(tmp.read("in.dat"), "2\n1\n00\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(difference(slurp(dir / "expected" / "stdout"), r.out), "");
  EXPECT_EQ(difference(slurp(dir / "expected" / "files" / "out.dat"), tmp.read("out.dat")), "");
}

}  // namespace
