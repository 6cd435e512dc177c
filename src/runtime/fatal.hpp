// \brief The one way the program ends on an error: print the message, restore
// the terminal, exit with status 1.
#pragma once

#include <string_view>

namespace brevot {

/// Hook run before a fatal end (the terminal layer restores its modes here).
using FatalHook = void (*)();
void set_fatal_hook(FatalHook hook);

/// Test seam: when a handler is set, `fatal` calls it with the text instead
/// of printing and ending the program. The handler must not return (a fuzz
/// target throws from it); if it does, `fatal` goes on as without it.
using FatalHandler = void (*)(std::string_view text);
void set_fatal_handler(FatalHandler handler);

/// Prints `text` on standard output exactly as given, flushes, runs the hook
/// and ends the program with exit status 1. Nothing else is freed or closed.
[[noreturn]] void fatal(std::string_view text);

/// Ends the program with exit status `status` after flushing standard output
/// and running the hook (used for the clean ends of the dialogue too).
[[noreturn]] void terminate_program(int status);

}  // namespace brevot
