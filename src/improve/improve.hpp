// \brief The improving and exact modes and the lower bound, as the library's
// `minimise` calls them.
#pragma once

#include <cstddef>
#include <vector>

#include "brevot/minimise.hpp"
#include "brevot/problem.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

/// `Algorithm::best`: each of the heuristics' covers (`starts`, menu order,
/// with their `runs`) improved, the cheapest kept (menu order breaks ties);
/// each run is given its improved cover's cost and the improvement's time. Once
/// `deadline` passes each cover stays as far as it was improved
/// (`out_of_time` is then set). The covers are improved on up to `threads`
/// threads.
Result minimise_best(const Problem& problem, const std::vector<Cover>& starts, std::vector<HeuristicRun> runs,
                     const runtime::Deadline& deadline = {}, unsigned threads = 1);

/// `Algorithm::exact` from best mode's result: a minimum cover, or when
/// `deadline` passes, the best cover found with the best bound proved.
Result minimise_exact(const Problem& problem, Result best, const runtime::Deadline& deadline);

/// The proven lower bound behind `brevot::lower_bound`; weaker (but still
/// proven) when `deadline` passes before it is complete.
std::size_t cube_lower_bound(const Problem& problem, const runtime::Deadline& deadline = {});

}  // namespace brevot::improve
