// \brief The batch command line, run when the program gets arguments.
#pragma once

#include "brevot/minimise.hpp"

namespace brevot {

/// What the command line calls to minimise one output (tests substitute their own).
using Minimiser = Result (*)(const Problem&, Algorithm, const Params&);

/// Parses `argv` (at least one argument), minimises every output of every
/// input and writes the requested format. Returns the exit status: 0
/// success, 1 an input or output error, 2 a usage error, 3 a failed
/// verification.
int command_line(int argc, char** argv, Minimiser minimiser = minimise);

}  // namespace brevot
