// \brief Minimisation of a PLA's outputs: each on its own (the single-output
// pipeline where it fits, the cube-level engine beyond), and all together.
#pragma once

#include <string>
#include <vector>

#include "brevot/minimise.hpp"
#include "brevot/pla.hpp"

namespace brevot {

using Minimiser = Result (*)(const Problem&, Algorithm, const Params&);

/// Why the eight heuristics cannot take `p` (too many inputs or cubes), or
/// empty when they can try.
std::string past_heuristic_limits(const Problem& p);

/// Output `k` of `pla` on its own: `minimiser` where the heuristics' limits
/// allow, the cube-level engine from the output's ON cubes otherwise.
PlaOutputResult minimise_output(const Pla& pla, unsigned k, Algorithm algorithm, const Params& params,
                                Minimiser minimiser = minimise);

/// Best mode on all outputs together: the cube-level engine started from
/// the merged per-output covers (`per_output[k]` covers output k) and from
/// the PLA's own rows; the cheapest cover (rows, then literals) is kept,
/// never worse than the merged covers. Sets `out_of_time` when the deadline
/// cut the work short.
PlaCover best_joint_cover(const Pla& pla, const std::vector<Cover>& per_output, const Params& params,
                          bool& out_of_time);

}  // namespace brevot
