/*
 * Ends the process for the dialogue: prints the given lines, flushes, runs the registered hook,
 * then calls `_Exit`, which skips destructors and atexit handlers.
 */
#include "cli/exit.hpp"

#include <cstdio>
#include <cstdlib>

namespace brevot {

namespace {
ExitHook g_hook = nullptr;
}

void set_exit_hook(ExitHook hook) { g_hook = hook; }

void end_program(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  // When the flush fails or standard output already had a write error, the same lines are repeated
  // on standard error so they still reach the user.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fwrite(lines.data(), 1, lines.size(), stderr);
  }
  terminate_program(1);
}

void terminate_program(int status) {
  std::fflush(stdout);
  if (g_hook != nullptr) {
    g_hook();
  }
  std::_Exit(status);
}

}  // namespace brevot
