// \brief Best mode: the eight heuristics' covers, each improved, the cheapest kept.
#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

#include "improve/improve.hpp"
#include "improve/passes.hpp"

namespace brevot::improve {

namespace {

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::vector<Cover> improve_timed(const Problem& problem, const std::vector<Cover>& starts,
                                 std::vector<double>& seconds, const runtime::Deadline& deadline,
                                 bool* out_of_time) {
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
      std::sort(lists[k].begin(), lists[k].end());
      auto [it, fresh] = seen.emplace(lists[k], k);
      first[k] = it->second;
      if (fresh) distinct.push_back(k);
    }
    // The starts are independent: they share the threads, each result is
    // the same whichever thread computes it.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::vector<std::exception_ptr> failures(distinct.size());
    auto work = [&] {
      Improver<W> improver(f, deadline);
      for (std::size_t i; (i = next.fetch_add(1)) < distinct.size();) {
        std::size_t k = distinct[i];
        try {
          auto t0 = std::chrono::steady_clock::now();
          CbList<W> better = improver.improve(std::move(lists[k]));
          out[k].n = problem.n;
          for (const auto& c : better) out[k].cubes.push_back(f.to_cube(c));
          seconds[k] = since(t0);
          if (improver.out_of_time()) stopped = true;
        } catch (...) {
          failures[i] = std::current_exception();
        }
      }
    };
    std::size_t threads =
        std::min<std::size_t>(distinct.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (out_of_time && stopped) *out_of_time = true;
    for (const auto& e : failures) {
      if (e) std::rethrow_exception(e);
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
      if (first[k] != k) out[k] = out[first[k]];
    }
    return out;
  });
}

}  // namespace

std::vector<Cover> improve_covers(const Problem& problem, const std::vector<Cover>& starts) {
  std::vector<double> seconds;
  return improve_timed(problem, starts, seconds, {}, nullptr);
}

Result minimise_best(const Problem& problem, const std::vector<Cover>& starts, std::vector<HeuristicRun> runs,
                     const runtime::Deadline& deadline) {
  Result result;
  result.algorithm = Algorithm::best;
  std::vector<double> seconds;
  std::vector<Cover> better = improve_timed(problem, starts, seconds, deadline, &result.out_of_time);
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
  result.lower_bound = cube_lower_bound(problem, deadline);
  result.proven_minimal = *result.lower_bound >= result.cover.cubes.size();
  return result;
}

}  // namespace brevot::improve
