// \brief How errors leave the library, and the dialogue's fatal end.
//
// Library code never ends the process: `raise_error` throws a `brevot::Error`
// whose `lines()` are the exact text the dialogue prints for it. The
// dialogue catches it and calls `end_program`, which prints those lines,
// restores the terminal and exits with status 1.
#pragma once

#include <string_view>

#include "brevot/error.hpp"

namespace brevot {

/// Throws an `Error` of `kind` carrying `lines` (the dialogue's text, line
/// ends included). Its `what()` is the lines without the closing "Program
/// terminated" line, joined by "; ".
[[noreturn]] void raise_error(Error::Kind kind, std::string_view lines);

/// Hook run before the program ends (the terminal layer restores its modes here).
using FatalHook = void (*)();
void set_fatal_hook(FatalHook hook);

/// Prints `lines` on standard output exactly as given, flushes, runs the
/// hook and ends the program with exit status 1. Nothing else is freed or
/// closed. For the front ends only.
[[noreturn]] void end_program(std::string_view lines);

/// Ends the program with exit status `status` after flushing standard output
/// and running the hook.
[[noreturn]] void terminate_program(int status);

}  // namespace brevot
