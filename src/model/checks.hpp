// \brief The argument checks of the library's public functions: each throws
// `Error` (kind usage, or limit for too many variables) instead of reading
// past the end of a cube or a fixed-size buffer.
#pragma once

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"

namespace brevot {

/// 1 to 255 variables, and every ON and DC cube of width n.
void check_problem(const Problem& problem);

/// Two cubes of the same width.
void check_same_width(const Cube& a, const Cube& b);

}  // namespace brevot
