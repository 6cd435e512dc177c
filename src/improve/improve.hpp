// \brief The improving and exact modes and the lower bound, as the library's
// `minimise` calls them.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "brevot/minimise.hpp"
#include "brevot/problem.hpp"

namespace brevot::improve {

/// `Algorithm::best`: each of the eight heuristics' covers (`starts`, menu
/// order, with their `runs`) improved, the cheapest kept (menu order breaks
/// ties); the runs' costs and times become those of the improved covers.
Result minimise_best(const Problem& problem, const std::vector<Cover>& starts,
                     std::vector<HeuristicRun> runs);

/// `Algorithm::exact` from best mode's result: a minimum cover, or when
/// `params.time_limit_seconds` (counted from `start`) runs out, the best
/// cover found with the best bound proved.
Result minimise_exact(const Problem& problem, Result best, const Params& params,
                      std::chrono::steady_clock::time_point start);

/// Improves each cover of `problem` (each must cover ON within ON + DC);
/// the results come in the same order.
std::vector<Cover> improve_covers(const Problem& problem, const std::vector<Cover>& starts);

/// The proven lower bound behind `brevot::lower_bound`.
std::size_t cube_lower_bound(const Problem& problem);

}  // namespace brevot::improve
