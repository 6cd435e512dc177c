// \brief Best mode: the eight heuristics' covers, each improved, the cheapest kept.
#include <chrono>
#include <map>

#include "improve/improve.hpp"
#include "improve/passes.hpp"

namespace brevot::improve {

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<Cover> improve_timed(const Problem& problem, const std::vector<Cover>& starts,
                                 std::vector<double>& seconds) {
  seconds.assign(starts.size(), 0.0);
  Space space(problem);
  if (space.empty) return starts;
  return with_width(space.n(), [&](auto w) {
    constexpr int W = decltype(w)::value;
    Function<W> f(problem, space);
    Improver<W> improver(f);
    std::vector<Cover> out(starts.size());
    std::map<CbList<W>, std::size_t> seen;  // identical starts give identical results
    for (std::size_t k = 0; k < starts.size(); ++k) {
      auto t0 = std::chrono::steady_clock::now();
      CbList<W> start;
      for (const Cube& c : starts[k].cubes) start.push_back(f.to_cb(c));
      std::sort(start.begin(), start.end());
      auto [it, fresh] = seen.emplace(start, k);
      if (!fresh) {
        out[k] = out[it->second];
        continue;
      }
      CbList<W> better = improver.improve(std::move(start));
      out[k].n = problem.n;
      for (const auto& c : better) out[k].cubes.push_back(f.to_cube(c));
      seconds[k] = since(t0);
    }
    return out;
  });
}

}  // namespace

std::vector<Cover> improve_covers(const Problem& problem, const std::vector<Cover>& starts) {
  std::vector<double> seconds;
  return improve_timed(problem, starts, seconds);
}

Result minimise_best(const Problem& problem, const std::vector<Cover>& starts, std::vector<HeuristicRun> runs) {
  Result result;
  result.algorithm = Algorithm::best;
  std::vector<double> seconds;
  std::vector<Cover> better = improve_timed(problem, starts, seconds);
  std::size_t pick = 0;
  for (std::size_t k = 0; k < better.size(); ++k) {
    Cost c = better[k].cost();
    runs[k].cost = c;
    runs[k].seconds += seconds[k];
    if (c < better[pick].cost()) pick = k;
  }
  if (!better.empty()) {
    result.cover = std::move(better[pick]);
    result.algorithm = runs[pick].algorithm;
  }
  result.runs = std::move(runs);
  result.lower_bound = cube_lower_bound(problem);
  result.proven_minimal = *result.lower_bound >= result.cover.cubes.size();
  return result;
}

}  // namespace brevot::improve
