// \brief Runs the built program in a directory with its standard input fed
// through a pipe, and collects standard output, standard error and how it
// ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace brevot::testing {

struct RunResult {
  /// Exit status; -signal when a signal ended it; -1000 when it could not be
  /// started.
  int status = -1000;
  std::string out;
  std::string err;
  /// The program was killed: it ran out of time or wrote far too much.
  bool timed_out = false;
};

struct RunOptions {
  /// Seconds before the program is killed.
  int timeout = 60;
  /// Bytes of output after which the program is killed (a program caught in
  /// a loop of prompts).
  std::size_t max_output = std::size_t{64} << 20;
  /// Runs the program as an unprivileged user (nobody) when the tests run
  /// as root, so that file permissions apply to it.
  bool unprivileged = false;
  /// Extra environment variables, "NAME=value".
  const char* env = nullptr;
  /// Command-line arguments after the program's name.
  std::vector<std::string> args;
  /// When not 0, the program's address space is limited to this many bytes
  /// (as by `ulimit -v`).
  std::size_t address_space = 0;
  /// The program starts with SIGPIPE's default action, as a shell starts it,
  /// instead of inheriting the test's ignoring it.
  bool sigpipe_default = false;
};

inline RunResult run_program(const std::string& dir, const std::string& input,
                             const RunOptions& options = {}) {
  RunResult r;
  std::signal(SIGPIPE, SIG_IGN);  // the program may end before it read all input
  int in_fd[2], out_fd[2], err_fd[2];
  if (pipe(in_fd) != 0 || pipe(out_fd) != 0 || pipe(err_fd) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(in_fd[0], STDIN_FILENO);
    dup2(out_fd[1], STDOUT_FILENO);
    dup2(err_fd[1], STDERR_FILENO);
    for (int fd : {in_fd[0], in_fd[1], out_fd[0], out_fd[1], err_fd[0], err_fd[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (options.unprivileged && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(121);
    }
    if (options.env != nullptr) putenv(const_cast<char*>(options.env));
    if (options.sigpipe_default) std::signal(SIGPIPE, SIG_DFL);
    if (options.address_space != 0) {
      const struct rlimit limit = {options.address_space, options.address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(123);
    }
    std::vector<char*> argv{const_cast<char*>(BREVOT_BINARY)};
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(BREVOT_BINARY, argv.data());
    _exit(122);
  }
  close(in_fd[0]);
  close(out_fd[1]);
  close(err_fd[1]);
  fcntl(in_fd[1], F_SETFL, O_NONBLOCK);

  std::size_t sent = 0;
  int to_child = in_fd[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  int from_out = out_fd[0], from_err = err_fd[0];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout);
  while (from_out >= 0 || from_err >= 0) {
    pollfd fds[3];
    int count = 0;
    if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
    if (from_out >= 0) fds[count++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[count++] = {from_err, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0 || r.out.size() + r.err.size() > options.max_output) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to_child) {
        const ssize_t k = write(to_child, input.data() + sent, input.size() - sent);
        if (k > 0) sent += static_cast<std::size_t>(k);
        if (k < 0 && errno != EAGAIN) sent = input.size();  // the program closed its input
        if (sent == input.size()) {
          close(to_child);
          to_child = -1;
        }
        continue;
      }
      char buf[65536];
      const ssize_t k = read(fds[i].fd, buf, sizeof buf);
      if (k > 0) {
        (fds[i].fd == from_out ? r.out : r.err).append(buf, static_cast<std::size_t>(k));
      } else if (k == 0 || errno != EINTR) {
        close(fds[i].fd);
        (fds[i].fd == from_out ? from_out : from_err) = -1;
      }
    }
  }
  for (int fd : {to_child, from_out, from_err}) {
    if (fd >= 0) close(fd);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) r.status = -WTERMSIG(ws);
  return r;
}

}  // namespace brevot::testing
