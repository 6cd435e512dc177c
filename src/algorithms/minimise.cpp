// \brief The library's minimisation pipeline: a problem expanded into the
// ON+DC and ON minterm arrays by the problem file reader, one heuristic (or
// all eight, or the improving and exact modes) run on them, the cover handed
// back as cube values.
#include <cassert>
#include <chrono>

#include "algorithms/registry.hpp"
#include "algorithms/run.hpp"
#include "brevot/error.hpp"
#include "improve/improve.hpp"
#include "io/readf.hpp"
#include "model/checks.hpp"
#include "runtime/deadline.hpp"
#include "runtime/memory.hpp"

namespace brevot {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The cover an all-X cube settles: one cube of all X, none when the DC list
// holds it and there is no ON minterm.
std::optional<Cover> settled_cover(const Minterms& m) {
  switch (m.all_x) {
    case Minterms::AllX::in_on:
      return Cover{m.n, {Cube::universe(m.n)}};
    case Minterms::AllX::in_dc:
      if (m.on.count() == 0) return Cover{m.n, {}};
      return Cover{m.n, {Cube::universe(m.n)}};
    case Minterms::AllX::none:
      break;
  }
  return std::nullopt;
}

// The cube array a heuristic returns, as cube values in the same order.
Cover cover_of(const Block& s) {
  Cover cover{s.n(), {}};
  cover.cubes.reserve(ncubes(s));
  for (std::size_t i = 0; i < ncubes(s); ++i) cover.cubes.emplace_back(reversed(s.cube(i)));
  return cover;
}

// The eight heuristics on copies of the arrays, in menu order; each run's
// cost and time is added to `runs`. Once `deadline` has passed no further
// heuristic is started (the first always runs).
std::vector<Cover> run_all_eight(const Minterms& e, std::vector<HeuristicRun>& runs,
                                 const runtime::Deadline& deadline = {}) {
  std::vector<Cover> covers;
  for (const HeuristicEntry& entry : heuristic_table()) {
    if (!covers.empty() && deadline.passed()) break;
    const Clock::time_point start = Clock::now();
    covers.push_back(cover_of(entry.run(e.ondc, e.on)));
    runs.push_back({entry.algorithm, covers.back().cost(), seconds(Clock::now() - start), {}, 0.0});
  }
  return covers;
}

}  // namespace

Run run(Algorithm algorithm, const std::function<Minterms()>& read, const Params& params,
        const Problem* problem) {
  Run run;
  Result& result = run.result;
  result.algorithm = algorithm;
  const std::uint32_t mem1 = coreleft();
  const std::uint32_t saved_mem2 = mem2();
  set_mem2(mem1);

  const Clock::time_point clk1 = Clock::now();
  const runtime::Deadline deadline =
      params.deadline ? *params.deadline : runtime::Deadline::in_seconds(params.time_limit_seconds);
  Minterms e = read();
  const Clock::time_point clk2 = Clock::now();
  result.stats.generation_seconds = seconds(clk2 - clk1);
  run.all_x = e.all_x;
  if (std::optional<Cover> settled = settled_cover(e)) {
    result.cover = std::move(*settled);
    if (algorithm == Algorithm::all) result.algorithm = Algorithm::a;
    if (algorithm == Algorithm::best || algorithm == Algorithm::exact) {
      result.lower_bound = result.cover.cubes.size();
      result.proven_minimal = true;
    }
  } else {
    result.stats.on_minterms = e.on.count();
    result.stats.dc_minterms = static_cast<std::uint32_t>(e.ondc.count() - e.on.count());
    switch (algorithm) {
      case Algorithm::all: {
        // The cheapest cover is kept, the first in menu order among equals.
        std::vector<Cover> covers = run_all_eight(e, result.runs);
        std::size_t kept = 0;
        for (std::size_t k = 1; k < covers.size(); ++k) {
          if (covers[k].cost() < covers[kept].cost()) kept = k;
        }
        result.cover = std::move(covers[kept]);
        result.algorithm = heuristic_table()[kept].algorithm;
        break;
      }
      case Algorithm::best:
      case Algorithm::exact: {
        // The eight covers, each improved; exact mode starts from the best of them.
        assert(problem != nullptr);
        const std::vector<Cover> starts = run_all_eight(e, result.runs, deadline);
        Result improved =
            improve::minimise_best(*problem, starts, std::move(result.runs), deadline, params.threads);
        if (algorithm == Algorithm::exact) {
          improved = improve::minimise_exact(*problem, std::move(improved), deadline);
        }
        result.cover = std::move(improved.cover);
        result.algorithm = improved.algorithm;
        result.runs = std::move(improved.runs);
        result.lower_bound = improved.lower_bound;
        result.proven_minimal = improved.proven_minimal;
        result.out_of_time = improved.out_of_time || result.runs.size() < heuristic_table().size();
        break;
      }
      default:
        result.cover = cover_of(heuristic_entry(algorithm).run(std::move(e.ondc), std::move(e.on)));
        break;
    }
    result.stats.minimisation_seconds = seconds(Clock::now() - clk2);
  }
  result.stats.memory_bytes = static_cast<std::uint32_t>(mem1 - mem2());
  set_mem2(std::min(saved_mem2, mem2()));
  return run;
}

Result minimise(const Problem& problem, Algorithm algorithm, const Params& params) {
  auto read = [&] {
    check_problem(problem);
    return expand_minterms(problem);
  };
  return run(algorithm, read, params, &problem).result;
}

std::size_t lower_bound(const Problem& problem) {
  // The same checks and limits as minimise(): the bound's table holds only
  // problems within them.
  check_problem(problem);
  const Minterms e = expand_minterms(problem);
  if (std::optional<Cover> settled = settled_cover(e)) return settled->cubes.size();
  return improve::cube_lower_bound(problem);
}

}  // namespace brevot
