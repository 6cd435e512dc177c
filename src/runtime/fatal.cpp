#include "runtime/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace brevot {

namespace {
FatalHook g_hook = nullptr;
FatalHandler g_handler = nullptr;
}  // namespace

void set_fatal_hook(FatalHook hook) { g_hook = hook; }

void set_fatal_handler(FatalHandler handler) { g_handler = handler; }

void fatal(std::string_view text) {
  if (g_handler != nullptr) {
    g_handler(text);
  }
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
