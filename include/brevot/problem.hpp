// \brief A single-output minimisation problem: n variables, the ON cubes and
// the don't-care cubes. A minterm in both lists is an ON minterm.
#pragma once

#include <string>
#include <vector>

#include "brevot/cube.hpp"

namespace brevot {

/// Largest number of variables.
inline constexpr unsigned kMaxVariables = 255;
/// Largest number of distinct minterms of ON and DC together.
inline constexpr unsigned kMaxMinterms = 65535;

struct Problem {
  unsigned n = 0;
  std::vector<Cube> on;
  std::vector<Cube> dc;
  /// Where the problem came from (file name, "NAME output K"); used in messages.
  std::string name;
};

}  // namespace brevot
