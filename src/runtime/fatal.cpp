#include "runtime/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace brevot {

namespace {
FatalHook g_hook = nullptr;

// The one-line form of a message: its lines but the closing "Program
// terminated" one, joined by "; ".
std::string one_line(std::string_view lines) {
  std::string message;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    start = end + 1;
    if (line.empty() || line.starts_with("Program ") || line.starts_with("Progam ")) continue;
    if (!message.empty()) message += "; ";
    message += line;
  }
  return message;
}
}  // namespace

void raise_error(Error::Kind kind, std::string_view lines) {
  throw Error(kind, one_line(lines), std::string(lines));
}

void set_fatal_hook(FatalHook hook) { g_hook = hook; }

void end_program(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  // Lines that standard output could not take go to standard error.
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
