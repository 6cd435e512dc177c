/*
 * Writes a fatal text to standard output unchanged, then flushes, runs any hook and exits
 * immediately with status 1.
 */
#include "terms/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace brevot {

namespace {
FatalHook g_hook = nullptr;
}

void set_fatal_hook(FatalHook hook) { g_hook = hook; }

void fatal(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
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
