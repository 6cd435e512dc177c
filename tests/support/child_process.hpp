// \brief Runs a piece of code in a forked child and collects how it ended.
//
// For code that fails as the program would end: an `Error` escaping `code`
// prints its lines on standard output and ends the child with status 1, as
// the dialogue does. The child's standard output goes to a pipe; the
// parent reads all of it and waits for the child.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "brevot/error.hpp"

namespace brevot::testing {

struct ChildResult {
  /// Exit status of the child; 0 when the code returned normally; -signal
  /// when a signal killed it; -1000 when the child could not be started.
  int status = -1000;
  /// Everything the child wrote on standard output.
  std::string out;
};

/// Runs `code()` in a forked child with standard output redirected to a
/// pipe. gtest assertions inside `code` are not seen by the parent: check the
/// result instead.
template <class Code>
ChildResult run_in_child(Code&& code) {
  ChildResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return r;
  }
  if (pid == 0) {
    close(fds[0]);
    if (dup2(fds[1], STDOUT_FILENO) < 0) std::_Exit(99);
    close(fds[1]);
    try {
      std::forward<Code>(code)();
    } catch (const Error& e) {
      // As the program ends on an error: its lines, then status 1.
      std::fwrite(e.lines().data(), 1, e.lines().size(), stdout);
      std::fflush(stdout);
      std::_Exit(1);
    }
    std::fflush(stdout);
    std::_Exit(0);
  }
  close(fds[1]);
  char buf[4096];
  for (;;) {
    const ssize_t got = read(fds[0], buf, sizeof buf);
    if (got > 0) {
      r.out.append(buf, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0) {
    if (errno != EINTR) return r;
  }
  if (WIFEXITED(ws)) {
    r.status = WEXITSTATUS(ws);
  } else if (WIFSIGNALED(ws)) {
    r.status = -WTERMSIG(ws);
  }
  return r;
}

}  // namespace brevot::testing
