// \brief The improving and exact modes and the lower bound, as the library's
// `minimise` calls them.
#pragma once

#include <cstddef>
#include <vector>

#include "brevot/minimise.hpp"
#include "brevot/problem.hpp"

namespace brevot::improve {

/// `Algorithm::best`: each of the eight heuristics' covers improved, the cheapest kept.
Result minimise_best(const Problem& problem, const Params& params);

/// `Algorithm::exact`: a minimum cover, or the best found with a proven bound when time runs out.
Result minimise_exact(const Problem& problem, const Params& params);

/// Improves each cover of `problem` (each must cover ON within ON + DC);
/// the results come in the same order.
std::vector<Cover> improve_covers(const Problem& problem, const std::vector<Cover>& starts);

/// The proven lower bound behind `brevot::lower_bound`.
std::size_t cube_lower_bound(const Problem& problem);

}  // namespace brevot::improve
