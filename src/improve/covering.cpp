// \brief Covering matrices reduced, and solved as integer programs by CBC.
#include "improve/covering.hpp"

#if BREVOT_HAVE_CBC
#include <coin/CbcEventHandler.hpp>
#include <coin/CbcHeuristic.hpp>
#include <coin/CbcHeuristicGreedy.hpp>
#include <coin/CbcModel.hpp>
#include <coin/CglGomory.hpp>
#include <coin/CglKnapsackCover.hpp>
#include <coin/CglProbing.hpp>
#include <coin/ClpEventHandler.hpp>
#include <coin/ClpSimplex.hpp>
#include <coin/CoinHelperFunctions.hpp>
#include <coin/CoinMessageHandler.hpp>
#include <coin/CoinPackedMatrix.hpp>
#include <coin/CoinPackedVector.hpp>
#include <coin/OsiClpSolverInterface.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "improve/set_cover.hpp"

namespace brevot::improve {

ReducedMatrix reduce_matrix(const SetCover& m, const runtime::Deadline& deadline) {
  const std::size_t nr = m.rows.size(), nc = m.columns;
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
  ReducedMatrix out;
  for (bool changed = true; changed;) {
    changed = false;
    deadline.check();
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
    deadline.check();
    for (std::uint32_t r = 0; r < nr; ++r) {
      if (!row_alive[r]) continue;
      if ((r & 1023) == 0) deadline.check();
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
    deadline.check();
    for (std::uint32_t c = 0; c < nc; ++c) {
      if (!col_alive[c]) continue;
      if ((c & 1023) == 0) deadline.check();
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

namespace {

/// Keeps `chosen` only when it covers every row with a value below `cutoff`.
void keep_if_cover(const std::vector<std::vector<std::uint32_t>>& rows, const std::vector<double>& obj,
                   double most, double cutoff, std::vector<std::uint32_t>& chosen) {
  std::vector<char> used(obj.size(), 0);
  double value = 0;
  for (std::uint32_t c : chosen) {
    used[c] = 1;
    value += obj[c];
  }
  bool ok = value < cutoff && (most < 0 || static_cast<double>(chosen.size()) <= most);
  for (const auto& row : rows) {
    bool hit = false;
    for (std::uint32_t c : row) hit |= used[c] != 0;
    ok &= hit;
  }
  if (!ok) chosen.clear();
}

}  // namespace

#if BREVOT_HAVE_CBC

namespace {

/// Takes every message of the solver and shows none: nothing of it may reach
/// the process's streams, and a severe message must not end the process.
class SilentHandler : public CoinMessageHandler {
 public:
  SilentHandler() { setLogLevel(0); }
  int print() override { return 0; }
  void checkSeverity() override {}
  CoinMessageHandler* clone() const override { return new SilentHandler(*this); }
};

/// Stops the simplex iterations once the deadline has passed (the search
/// looks at its own handler only between nodes).
class SimplexStop : public ClpEventHandler {
 public:
  explicit SimplexStop(const runtime::Deadline& deadline) : deadline_(deadline) {}
  SimplexStop(const SimplexStop&) = default;
  int event(Event which) override {
    if (which == endOfIteration && ++calls_ % 64 == 0 && deadline_.passed()) return 0;
    return -1;
  }
  ClpEventHandler* clone() const override { return new SimplexStop(*this); }

 private:
  runtime::Deadline deadline_;
  unsigned calls_ = 0;
};

/// Ends the search at the first node after the deadline.
class SearchStop : public CbcEventHandler {
 public:
  explicit SearchStop(const runtime::Deadline& deadline) : deadline_(deadline) {}
  SearchStop(const SearchStop&) = default;
  CbcAction event(CbcEvent which) override {
    if ((which == node || which == treeStatus || which == generatedCuts) && deadline_.passed()) return stop;
    return noAction;
  }
  CbcEventHandler* clone() const override { return new SearchStop(*this); }

 private:
  runtime::Deadline deadline_;
};

/// One solver run at a time in the process: the solver keeps some state in
/// globals (its random numbers among them), so concurrent runs could disturb
/// each other and results would depend on how many threads run exact mode.
std::timed_mutex solver_mutex;

/// Waits for the solver until the deadline; false when it passed first.
bool lock_solver(std::unique_lock<std::timed_mutex>& lock, const runtime::Deadline& deadline) {
  while (!lock.try_lock_for(std::chrono::milliseconds(10))) {
    if (deadline.passed()) return false;
  }
  return true;
}

}  // namespace

IlpOutcome solve_cover_ilp(const std::vector<std::vector<std::uint32_t>>& rows,
                           const std::vector<double>& obj, double most, double cutoff,
                           const runtime::Deadline& deadline, int most_nodes, bool cuts) {
  IlpOutcome out;
  const int nc = static_cast<int>(obj.size());
  CoinPackedMatrix matrix(false, 0, 0);
  matrix.setDimensions(0, nc);
  double entries = 0;
  for (const auto& row : rows) {
    CoinPackedVector v;
    for (std::uint32_t c : row) v.insert(static_cast<int>(c), 1.0);
    matrix.appendRow(v);
    entries += static_cast<double>(row.size());
  }
  std::vector<double> rowlb(rows.size(), 1.0), rowub(rows.size(), COIN_DBL_MAX);
  if (most >= 0) {
    CoinPackedVector v;
    for (int c = 0; c < nc; ++c) v.insert(c, 1.0);
    matrix.appendRow(v);
    rowlb.push_back(-COIN_DBL_MAX);
    rowub.push_back(most);
  }
  std::vector<double> collb(nc, 0.0), colub(nc, 1.0);

  std::unique_lock<std::timed_mutex> lock(solver_mutex, std::defer_lock);
  if (!lock_solver(lock, deadline)) return out;
  CoinSeedRandom(1234567);
  SilentHandler handler;
  OsiClpSolverInterface solver;
  solver.passInMessageHandler(&handler);
  solver.loadProblem(matrix, collb.data(), colub.data(), obj.data(), rowlb.data(), rowub.data());
  for (int c = 0; c < nc; ++c) solver.setInteger(c);
  solver.getModelPtr()->setRandomSeed(1234567);
  SimplexStop simplex_stop(deadline);
  solver.getModelPtr()->passInEventHandler(&simplex_stop);

  // The root relaxation first: its value is a proven bound even when the
  // search is cut short later.
  solver.initialSolve();
  if (deadline.passed()) return out;
  if (solver.isProvenPrimalInfeasible()) {
    out.finished = true;
    out.bound = cutoff;
    return out;
  }
  if (solver.isProvenOptimal()) out.bound = std::max(0.0, std::ceil(solver.getObjValue() - 1e-4));
  if (out.bound >= cutoff) {
    out.finished = true;
    out.bound = std::max(out.bound, cutoff);
    return out;
  }

  // A dive from the relaxation: the column nearest to 1 among the fractional
  // ones is fixed to 1 until the relaxation is integral. On covering problems
  // its cover often meets the bound, which ends the search at once;
  // otherwise it is the search's first incumbent.
  std::vector<std::uint32_t> dived;
  double dived_value = 0;
  if (solver.isProvenOptimal()) {
    OsiClpSolverInterface dive(solver);
    for (;;) {
      if (deadline.passed()) return out;
      const double* x = dive.getColSolution();
      const double* lower = dive.getColLower();
      int pick = -1;
      for (int c = 0; c < nc; ++c) {
        if (lower[c] < 0.5 && x[c] > 1e-6 && x[c] < 1 - 1e-6 && (pick < 0 || x[c] > x[pick])) pick = c;
      }
      if (pick < 0) break;
      dive.setColLower(pick, 1.0);
      dive.resolve();
      if (!dive.isProvenOptimal()) break;
    }
    if (dive.isProvenOptimal()) {
      const double* x = dive.getColSolution();
      for (int c = 0; c < nc; ++c) {
        if (x[c] > 0.5) dived.push_back(static_cast<std::uint32_t>(c));
      }
      keep_if_cover(rows, obj, most, cutoff, dived);
      for (std::uint32_t c : dived) dived_value += obj[c];
    }
  }
  if (!dived.empty() && dived_value <= out.bound) {
    out.chosen = std::move(dived);
    out.finished = true;
    out.bound = dived_value;
    return out;
  }
  if (!dived.empty()) cutoff = dived_value - 0.5;  // only better covers now

  CbcModel model(solver);
  model.passInMessageHandler(&handler);
  model.setLogLevel(0);
  model.setRandomSeed(1234567);
  model.setNumberThreads(0);
  if (most_nodes >= 0) model.setMaximumNodes(most_nodes);
  if (most_nodes >= 0 || !cuts) {
    // A short search, or one of PLA rows: no strong branching, whose trial
    // solves would cost more than the nodes themselves.
    model.setNumberStrong(0);
    model.setNumberBeforeTrust(0);
  }
  SearchStop search_stop(deadline);
  model.passInEventHandler(&search_stop);
  // The solver takes its cutoff for the value of a known solution and looks
  // only below it by its objective's step: it gets one more than ours, and
  // what it returns is checked against ours.
  model.setCutoff(cutoff + 1.0);
  // Cuts at the root, and at nodes while they pay. On very large cores the
  // cut generators run long at the root without looking at the deadline,
  // and a short search has no time for them: the plain search with a greedy
  // start only.
  if (entries <= 20000 && most_nodes < 0) {
    if (cuts) {
      CglProbing probing;
      probing.setUsingObjective(1);
      probing.setMaxPass(1);
      probing.setMaxProbe(100);
      probing.setMaxLook(50);
      probing.setRowCuts(3);
      probing.setLogLevel(0);
      model.addCutGenerator(&probing, -98, "Probing");
      CglGomory gomory;
      model.addCutGenerator(&gomory, -98, "Gomory");
      CglKnapsackCover knapsack;
      model.addCutGenerator(&knapsack, -98, "Knapsack");
    }
    CbcRounding rounding(model);
    model.addHeuristic(&rounding);
  }
  // The greedy cover runs at the root without looking at the deadline (half
  // a second on large cores): only when the dive gave no cover to start from.
  CbcHeuristicGreedyCover greedy(model);
  if (dived.empty()) model.addHeuristic(&greedy);
  if (deadline.passed()) {
    out.chosen = std::move(dived);
    return out;
  }
  model.branchAndBound();

  const bool stopped = deadline.passed() || model.isSecondsLimitReached() || model.isNodeLimitReached() ||
                       model.isSolutionLimitReached() || model.status() != 0;
  out.finished = !stopped && (model.isProvenOptimal() || model.isProvenInfeasible());
  const double* x = model.bestSolution();
  if (x != nullptr && model.getSolutionCount() > 0) {
    for (int c = 0; c < nc; ++c) {
      if (x[c] > 0.5) out.chosen.push_back(static_cast<std::uint32_t>(c));
    }
    keep_if_cover(rows, obj, most, cutoff, out.chosen);
  }
  if (out.chosen.empty() && !dived.empty()) out.chosen = std::move(dived);
  if (out.finished) {
    if (out.chosen.empty()) {
      out.bound = std::max(out.bound, cutoff);
    } else {
      double value = 0;
      for (std::uint32_t c : out.chosen) value += obj[c];
      out.bound = value;
    }
  }
  return out;
}

#else

IlpOutcome solve_cover_ilp(const std::vector<std::vector<std::uint32_t>>& rows,
                           const std::vector<double>& obj, double most, double cutoff,
                           const runtime::Deadline& deadline, int most_nodes, bool /*cuts*/) {
  // Without the solver: the library's own branch and bound over a bounded
  // number of nodes, for the fewest columns only.
  IlpOutcome out;
  if (most >= 0 || deadline.passed()) return out;
  SetCover sc;
  sc.columns = static_cast<std::uint32_t>(obj.size());
  sc.rows = rows;
  for (double w : obj) sc.weight.push_back(static_cast<std::uint32_t>(w));
  double entries = 1;
  for (const auto& row : rows) entries += static_cast<double>(row.size());
  double nodes = std::min(2e6, 2e9 / entries);
  if (most_nodes >= 0) nodes = std::min(nodes, static_cast<double>(most_nodes));
  SetCoverSolution s = solve_set_cover(sc, static_cast<std::uint64_t>(nodes));
  out.chosen = s.chosen;
  keep_if_cover(rows, obj, most, cutoff, out.chosen);
  out.finished = s.optimal;
  if (s.optimal) out.bound = out.chosen.empty() ? cutoff : static_cast<double>(out.chosen.size());
  return out;
}

#endif

}  // namespace brevot::improve
