// \brief Best mode: the eight heuristics' covers, each improved, the cheapest kept.
#include <atomic>
#include <chrono>
#include <map>

#include "improve/improve.hpp"
#include "improve/passes.hpp"
#include "runtime/parallel.hpp"

namespace brevot::improve {

namespace {

// Seconds since t0 on the steady clock, which changes to the wall clock do not move.
double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<Cover> improve_timed(const Problem& problem, const std::vector<Cover>& starts,
                                 std::vector<double>& seconds, const runtime::Deadline& deadline,
                                 unsigned threads, bool* out_of_time) {
  // seconds is sized before the empty-space return, so in that case every time reads 0.
  seconds.assign(starts.size(), 0.0);
  Space space(problem);
  if (space.empty) return starts;
  return with_width(space.n(), [&](auto w) {
    constexpr int W = decltype(w)::value;
    Function<W> f(problem, space);
    std::vector<Cover> out(starts.size());
    // Identical starts give identical results: each distinct one is improved once.
    std::vector<CbList<W>> lists(starts.size());
    std::vector<std::size_t> first(starts.size());
    std::vector<std::size_t> distinct;
    std::map<CbList<W>, std::size_t> seen;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      for (const Cube& c : starts[k].cubes) lists[k].push_back(f.to_cb(c));
      // Sorting makes the key independent of cube order, so starts with the same cubes in another
      // order share one improvement.
      std::sort(lists[k].begin(), lists[k].end());
      // emplace keeps the first index seen for a key. A later duplicate gets first[k] pointing at
      // that index and is left out of distinct.
      auto [it, fresh] = seen.emplace(lists[k], k);
      first[k] = it->second;
      if (fresh) distinct.push_back(k);
    }
    // The starts are independent: they share the threads, each result is
    // the same whichever thread computes it.
    std::atomic<bool> stopped{false};
    runtime::for_each_index(distinct.size(), threads, [&](std::size_t i) {
      const std::size_t k = distinct[i];
      Improver<W> improver(f, deadline);
      auto t0 = std::chrono::steady_clock::now();
      // lists[k] can be moved from, because each distinct k is handled by exactly one index and
      // its list is not read again.
      CbList<W> better = improver.improve(std::move(lists[k]));
      out[k].n = problem.n;
      for (const auto& c : better) out[k].cubes.push_back(f.to_cube(c));
      seconds[k] = since(t0);
      // stopped is atomic because several threads may set it at once.
      if (improver.out_of_time()) stopped = true;
    });
    if (out_of_time && stopped) *out_of_time = true;
    for (std::size_t k = 0; k < starts.size(); ++k) {
      // Each duplicate copies its first start's result, while its seconds entry stays 0.
      if (first[k] != k) out[k] = out[first[k]];
    }
    return out;
  });
}

}  // namespace

Result minimise_best(const Problem& problem, const std::vector<Cover>& starts, std::vector<HeuristicRun> runs,
                     const runtime::Deadline& deadline, unsigned threads) {
  Result result;
  result.algorithm = Algorithm::best;
  std::vector<double> seconds;
  std::vector<Cover> better = improve_timed(problem, starts, seconds, deadline, threads, &result.out_of_time);
  std::size_t pick = 0;
  for (std::size_t k = 0; k < better.size(); ++k) {
    Cost c = better[k].cost();
    runs[k].improved = c;
    runs[k].improvement_seconds = seconds[k];
    // The strict comparison keeps the earliest of equally cheap covers, so ties go to the lower
    // index.
    if (c < better[pick].cost()) pick = k;
  }
  if (!better.empty()) {
    result.cover = std::move(better[pick]);
    result.algorithm = runs[pick].algorithm;
  }
  result.runs = std::move(runs);
  result.lower_bound = cube_lower_bound(problem, deadline);
  // The cover is proven minimal when the lower bound on cubes reaches its cube count; for example,
  // a bound of 5 with 5 cubes.
  result.proven_minimal = *result.lower_bound >= result.cover.cubes.size();
  return result;
}

}  // namespace brevot::improve
