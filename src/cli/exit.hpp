// \brief How the dialogue ends the process: the one place that does.
//
// The library only throws `brevot::Error`; the dialogue catches it and calls
// `end_program` with the error's lines, which prints them, restores the
// terminal (the hook) and exits with status 1.
#pragma once

#include <string_view>

namespace brevot {

/// Hook run before the program ends (the terminal layer restores its modes here).
using ExitHook = void (*)();
void set_exit_hook(ExitHook hook);

/// Prints `lines` on standard output exactly as given, flushes, runs the
/// hook and ends the program with exit status 1. Nothing else is freed or
/// closed. Lines standard output cannot take go to standard error.
[[noreturn]] void end_program(std::string_view lines);

/// Ends the program with exit status `status` after flushing standard output
/// and running the hook.
[[noreturn]] void terminate_program(int status);

}  // namespace brevot
