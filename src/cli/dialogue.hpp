// \brief The console dialogue: start-up screen, then runs until the user
// declines another one.
#pragma once

namespace brevot {

/// The whole program; returns the exit status of a normal end (0): menu
/// choice 3, a closing answer other than y/Y, or the end of console input at
/// any prompt. Fatal ends leave through `end_program` (cli/exit.hpp) with status 1.
int dialogue();

}  // namespace brevot
