// \brief Exact mode: all primes, the covering matrix of the ON minterms
// reduced by essential primes and row and column dominance, then an integer
// program solved by CBC (fewest cubes, then fewest literals among those).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "improve/covering.hpp"
#include "improve/improve.hpp"
#include "improve/minterm_matrix.hpp"
#include "improve/primes.hpp"

namespace brevot::improve {

namespace {

using Clock = std::chrono::steady_clock;

template <int W>
void exact_search(const Problem& problem, const Space& space, const runtime::Deadline& limit,
                  Result& result) {
  const Clock::time_point deadline = limit.at();
  Function<W> f(problem, space);
  const unsigned n = f.n();
  CbList<W> input;
  for (const auto* list : {&problem.on, &problem.dc}) {
    for (const Cube& c : *list) input.push_back(f.to_cb(c));
  }
  CbList<W> primes = all_primes<W>(std::move(input), n, deadline);

  MintermMatrix<W> matrix(f);
  CbList<W> columns;
  for (const auto& p : primes) {
    if (matrix.add_column(p, [](std::int32_t) { return true; })) columns.push_back(p);
    if (Clock::now() > deadline) throw OutOfTime{};
  }
  const SetCover& m = matrix.matrix();
  ReducedMatrix core = reduce_matrix(m, limit);

  auto install = [&](const std::vector<std::uint32_t>& chosen) {
    Cover cover{problem.n, {}};
    for (std::uint32_t c : core.essential) cover.cubes.push_back(f.to_cube(columns[c]));
    for (std::uint32_t c : chosen) cover.cubes.push_back(f.to_cube(columns[core.columns[c]]));
    if (cover.cost() < result.cover.cost()) result.cover = std::move(cover);
  };
  const std::size_t ess = core.essential.size();
  std::size_t essential_literals = 0;
  for (std::uint32_t c : core.essential) essential_literals += m.weight[c];
  std::size_t minimum = ess;
  if (!core.rows.empty()) {
    // Fewest cubes: only covers smaller than the one in hand are sought.
    std::vector<double> ones(core.columns.size(), 1.0);
    double cutoff = static_cast<double>(result.cover.cubes.size()) - static_cast<double>(ess) - 0.5;
    IlpOutcome first = solve_cover_ilp(core.rows, ones, -1.0, cutoff, limit);
    if (!first.chosen.empty()) install(first.chosen);
    std::size_t bound = ess + static_cast<std::size_t>(std::max(0.0, std::ceil(first.bound - 1e-6)));
    result.lower_bound = std::max(*result.lower_bound, std::min(bound, result.cover.cubes.size()));
    if (!first.finished) return;
    minimum = result.cover.cubes.size();
  }
  result.lower_bound = minimum;
  result.proven_minimal = true;
  if (core.rows.empty()) {
    install({});
    return;
  }
  // Fewest literals among the covers of that many cubes.
  std::vector<double> literals;
  for (std::uint32_t c : core.columns) literals.push_back(m.weight[c]);
  double cutoff =
      static_cast<double>(result.cover.cost().literals) - static_cast<double>(essential_literals) - 0.5;
  IlpOutcome second = solve_cover_ilp(core.rows, literals, static_cast<double>(minimum - ess), cutoff, limit);
  if (!second.chosen.empty()) install(second.chosen);
}

}  // namespace

Result minimise_exact(const Problem& problem, Result result, const runtime::Deadline& limit) {
  result.algorithm = Algorithm::exact;
  if (!result.lower_bound) result.lower_bound = cube_lower_bound(problem);
  Space space(problem);
  if (limit.passed()) {
    result.out_of_time = true;
  } else if (!space.empty && !result.cover.cubes.empty()) {
    try {
      with_width(space.n(), [&](auto w) { exact_search<decltype(w)::value>(problem, space, limit, result); });
    } catch (const OutOfTime&) {
      // The best cover so far stands, with the best bound proved so far.
      result.out_of_time = true;
    } catch (const runtime::Interrupted&) {
      result.out_of_time = true;
    }
    if (!result.proven_minimal && limit.passed()) result.out_of_time = true;
  }
  if (*result.lower_bound >= result.cover.cubes.size()) result.proven_minimal = true;
  return result;
}

}  // namespace brevot::improve
