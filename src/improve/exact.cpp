// \brief Exact mode: all primes, the covering matrix of the ON minterms
// reduced by essential primes and row and column dominance, then an integer
// program solved by CBC (fewest cubes, then fewest literals among those).
#if BREVOT_HAVE_CBC
#include <coin/CbcModel.hpp>
#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "improve/improve.hpp"
#include "improve/primes.hpp"

namespace brevot::improve {

namespace {

using Clock = std::chrono::steady_clock;

/// A covering matrix: the columns of each row, ascending.
struct Matrix {
  std::vector<std::vector<std::uint32_t>> rows;
  std::vector<std::uint32_t> weight;  // per column
};

/// What the reductions leave: the columns chosen on the way and the cyclic core.
struct Reduced {
  std::vector<std::uint32_t> essential;
  std::vector<std::vector<std::uint32_t>> rows;  // core rows over core columns
  std::vector<std::uint32_t> columns;            // core column -> matrix column
};

Reduced reduce_matrix(const Matrix& m) {
  const std::size_t nr = m.rows.size(), nc = m.weight.size();
  std::vector<std::vector<std::uint32_t>> colrows(nc);
  for (std::uint32_t r = 0; r < nr; ++r) {
    for (std::uint32_t c : m.rows[r]) colrows[c].push_back(r);
  }
  std::vector<char> row_alive(nr, 1), col_alive(nc, 1);
  std::vector<std::uint32_t> rowsize(nr), colsize(nc);
  for (std::uint32_t r = 0; r < nr; ++r) rowsize[r] = static_cast<std::uint32_t>(m.rows[r].size());
  for (std::uint32_t c = 0; c < nc; ++c) colsize[c] = static_cast<std::uint32_t>(colrows[c].size());
  auto kill_row = [&](std::uint32_t r) {
    row_alive[r] = 0;
    for (std::uint32_t c : m.rows[r]) {
      if (col_alive[c]) --colsize[c];
    }
  };
  auto kill_col = [&](std::uint32_t c) {
    col_alive[c] = 0;
    for (std::uint32_t r : colrows[c]) {
      if (row_alive[r]) --rowsize[r];
    }
  };
  // True when the live entries of `a` all occur in `b` (both ascending).
  auto inside = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                   const std::vector<char>& alive) {
    std::size_t j = 0;
    for (std::uint32_t x : a) {
      if (!alive[x]) continue;
      while (j < b.size() && b[j] < x) ++j;
      if (j == b.size() || b[j] != x) return false;
    }
    return true;
  };
  Reduced out;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t r = 0; r < nr; ++r) {
      if (!row_alive[r] || rowsize[r] != 1) continue;
      std::uint32_t c = 0;
      for (std::uint32_t x : m.rows[r]) {
        if (col_alive[x]) c = x;
      }
      out.essential.push_back(c);
      for (std::uint32_t r2 : colrows[c]) {
        if (row_alive[r2]) kill_row(r2);
      }
      kill_col(c);
      changed = true;
    }
    for (std::uint32_t r = 0; r < nr; ++r) {
      if (!row_alive[r]) continue;
      std::uint32_t best = UINT32_MAX;
      for (std::uint32_t c : m.rows[r]) {
        if (col_alive[c] && (best == UINT32_MAX || colsize[c] < colsize[best])) best = c;
      }
      for (std::uint32_t r2 : colrows[best]) {
        if (r2 == r || !row_alive[r2] || rowsize[r2] > rowsize[r]) continue;
        if (rowsize[r2] == rowsize[r] && r2 > r) continue;
        if (inside(m.rows[r2], m.rows[r], col_alive)) {
          kill_row(r);
          changed = true;
          break;
        }
      }
    }
    for (std::uint32_t c = 0; c < nc; ++c) {
      if (!col_alive[c]) continue;
      if (colsize[c] == 0) {
        kill_col(c);
        continue;
      }
      std::uint32_t best = UINT32_MAX;
      for (std::uint32_t r : colrows[c]) {
        if (row_alive[r] && (best == UINT32_MAX || rowsize[r] < rowsize[best])) best = r;
      }
      for (std::uint32_t c2 : m.rows[best]) {
        if (c2 == c || !col_alive[c2] || colsize[c2] < colsize[c] || m.weight[c2] > m.weight[c]) continue;
        if (colsize[c2] == colsize[c] && m.weight[c2] == m.weight[c] && c2 > c) continue;
        if (inside(colrows[c], colrows[c2], row_alive)) {
          kill_col(c);
          changed = true;
          break;
        }
      }
    }
  }
  std::vector<std::int32_t> index(nc, -1);
  for (std::uint32_t c = 0; c < nc; ++c) {
    if (col_alive[c]) {
      index[c] = static_cast<std::int32_t>(out.columns.size());
      out.columns.push_back(c);
    }
  }
  for (std::uint32_t r = 0; r < nr; ++r) {
    if (!row_alive[r]) continue;
    std::vector<std::uint32_t> row;
    for (std::uint32_t c : m.rows[r]) {
      if (col_alive[c]) row.push_back(static_cast<std::uint32_t>(index[c]));
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

struct IlpOutcome {
  std::vector<std::uint32_t> chosen;  // empty when none better than the cutoff was found
  bool finished = false;              // search complete: chosen is optimal, or none beats the cutoff
  double bound = 0.0;                 // proven lower bound on the objective
};

#if BREVOT_HAVE_CBC
/// Stops the simplex iterations once the deadline has passed (the solver's
/// own time limit is looked at only between nodes).
class DeadlineStop : public ClpEventHandler {
 public:
  explicit DeadlineStop(Clock::time_point deadline) : deadline_(deadline) {}
  bool fired() const { return Clock::now() > deadline_; }
  DeadlineStop(const DeadlineStop&) = default;
  int event(Event which) override {
    if (which == endOfIteration && ++calls_ % 64 == 0 && Clock::now() > deadline_) return 0;
    return -1;
  }
  ClpEventHandler* clone() const override { return new DeadlineStop(*this); }

 private:
  Clock::time_point deadline_;
  unsigned calls_ = 0;
};

/// Minimises obj . x over binary x covering every row, with sum x <= `most`
/// when given, keeping only solutions below `cutoff`.
IlpOutcome solve_ilp(const Reduced& core, const std::vector<double>& obj, double most, double cutoff,
                     double seconds) {
  const int nc = static_cast<int>(core.columns.size());
  CoinPackedMatrix matrix(false, 0, 0);
  matrix.setDimensions(0, nc);
  for (const auto& row : core.rows) {
    CoinPackedVector v;
    for (std::uint32_t c : row) v.insert(static_cast<int>(c), 1.0);
    matrix.appendRow(v);
  }
  std::vector<double> rowlb(core.rows.size(), 1.0), rowub(core.rows.size(), COIN_DBL_MAX);
  if (most >= 0) {
    CoinPackedVector v;
    for (int c = 0; c < nc; ++c) v.insert(c, 1.0);
    matrix.appendRow(v);
    rowlb.push_back(-COIN_DBL_MAX);
    rowub.push_back(most);
  }
  std::vector<double> collb(nc, 0.0), colub(nc, 1.0);
  OsiClpSolverInterface solver;
  solver.messageHandler()->setLogLevel(0);
  solver.loadProblem(matrix, collb.data(), colub.data(), obj.data(), rowlb.data(), rowub.data());
  for (int c = 0; c < nc; ++c) solver.setInteger(c);
  DeadlineStop stop(Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  solver.getModelPtr()->passInEventHandler(&stop);
  CbcModel model(solver);
  CbcMain0(model);
  model.messageHandler()->setLogLevel(0);
  std::string sec = std::to_string(std::max(0.01, seconds));
  // The solver takes its cutoff for the value of a known solution and looks
  // only below it by its objective's step: it gets one more than ours.
  std::string cut = std::to_string(cutoff + 1.0);
  std::vector<const char*> argv = {"brevot", "-log", "0", "-sec", sec.c_str(), "-cutoff", cut.c_str()};
  // On very large cores the root's preprocessing, cuts and heuristics run
  // long past the time limit without looking at it: the plain search only.
  double entries = 0;
  for (const auto& row : core.rows) entries += static_cast<double>(row.size());
  if (entries > 20000) {
    for (const char* a : {"-preprocess", "off", "-cuts", "off", "-heuristics", "off"}) argv.push_back(a);
  }
  argv.push_back("-solve");
  argv.push_back("-quit");
  CbcMain1(static_cast<int>(argv.size()), argv.data(), model);
  IlpOutcome out;
  // A search cut short leaves no bound worth trusting: only a finished one counts.
  out.finished = !model.isSecondsLimitReached() && !stop.fired() &&
                 (model.isProvenOptimal() || model.isProvenInfeasible());
  out.bound = out.finished ? model.getBestPossibleObjValue() : 0.0;
  const double* x = model.bestSolution();
  if (x != nullptr && model.getSolutionCount() > 0) {
    for (int c = 0; c < nc; ++c) {
      if (x[c] > 0.5) out.chosen.push_back(static_cast<std::uint32_t>(c));
    }
    // Keep only a true cover below the cutoff.
    std::vector<char> used(nc, 0);
    double value = 0;
    for (std::uint32_t c : out.chosen) {
      used[c] = 1;
      value += obj[c];
    }
    bool covers = value < cutoff;
    for (const auto& row : core.rows) {
      bool hit = false;
      for (std::uint32_t c : row) hit |= used[c] != 0;
      covers &= hit;
    }
    if (!covers) out.chosen.clear();
  }
  if (out.finished && out.chosen.empty()) out.bound = std::max(out.bound, cutoff);
  return out;
}

#else
/// Without CBC: the library's own branch and bound, over a bounded number of nodes.
IlpOutcome solve_ilp(const Reduced& core, const std::vector<double>& obj, double most, double cutoff,
                     double seconds) {
  SetCover sc;
  sc.columns = static_cast<std::uint32_t>(core.columns.size());
  sc.rows = core.rows;
  for (double w : obj) sc.weight.push_back(static_cast<std::uint32_t>(w));
  IlpOutcome out;
  if (most >= 0 || seconds <= 0) return out;  // the literal pass needs the solver
  double entries = 1;
  for (const auto& row : core.rows) entries += static_cast<double>(row.size());
  SetCoverSolution s = solve_set_cover(sc, static_cast<std::uint64_t>(std::min(2e6, 2e9 / entries)));
  if (static_cast<double>(s.chosen.size()) < cutoff) out.chosen = s.chosen;
  out.finished = s.optimal;
  out.bound = s.optimal ? static_cast<double>(s.chosen.size()) : 0.0;
  if (out.finished && out.chosen.empty()) out.bound = std::max(out.bound, cutoff);
  return out;
}
#endif

template <int W>
void exact_search(const Problem& problem, const Space& space, Clock::time_point deadline, Result& result) {
  Function<W> f(problem, space);
  const unsigned n = f.n();
  CbList<W> input;
  for (const auto* list : {&problem.on, &problem.dc}) {
    for (const Cube& c : *list) input.push_back(f.to_cb(c));
  }
  CbList<W> primes = all_primes<W>(std::move(input), n, deadline);

  Matrix m;
  CbList<W> columns;
  std::vector<std::int32_t> row_of(f.on_count(), -1);
  for (const auto& p : primes) {
    std::uint32_t col = static_cast<std::uint32_t>(columns.size());
    bool useful = false;
    f.walk(p, [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f.on_count()) {
        if (row_of[i] < 0) {
          row_of[i] = static_cast<std::int32_t>(m.rows.size());
          m.rows.emplace_back();
        }
        m.rows[row_of[i]].push_back(col);
        useful = true;
      }
      return true;
    });
    if (useful) {
      columns.push_back(p);
      m.weight.push_back(n - static_cast<unsigned>(p.free_count()));
    }
    if (Clock::now() > deadline) throw OutOfTime{};
  }
  Reduced core = reduce_matrix(m);
  if (Clock::now() > deadline) throw OutOfTime{};

  // The solver needs a moment after it is stopped: it gets a little less than what is left.
  auto seconds_left = [&] {
    double s = std::chrono::duration<double>(deadline - Clock::now()).count();
    return s > 2.0 ? s - 1.0 : 0.5 * s;
  };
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
    if (seconds_left() <= 0.05) return;
    IlpOutcome first = solve_ilp(core, ones, -1.0, cutoff, seconds_left());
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
  if (seconds_left() > 0) {
    IlpOutcome second = solve_ilp(core, literals, static_cast<double>(minimum - ess), cutoff, seconds_left());
    if (!second.chosen.empty()) install(second.chosen);
  }
}

}  // namespace

Result minimise_exact(const Problem& problem, Result result, const runtime::Deadline& limit) {
  // Without a limit, a point far enough away that the solver's own count of
  // seconds cannot overflow.
  const Clock::time_point deadline =
      limit.limited() ? limit.at() : Clock::now() + std::chrono::hours(24 * 365);
  result.algorithm = Algorithm::exact;
  if (!result.lower_bound) result.lower_bound = cube_lower_bound(problem);
  Space space(problem);
  if (limit.passed()) {
    result.out_of_time = true;
  } else if (!space.empty && !result.cover.cubes.empty()) {
    try {
      with_width(space.n(),
                 [&](auto w) { exact_search<decltype(w)::value>(problem, space, deadline, result); });
    } catch (const OutOfTime&) {
      // The best cover so far stands, with the best bound proved so far.
      result.out_of_time = true;
    }
    if (!result.proven_minimal && limit.passed()) result.out_of_time = true;
  }
  if (*result.lower_bound >= result.cover.cubes.size()) result.proven_minimal = true;
  return result;
}

}  // namespace brevot::improve
