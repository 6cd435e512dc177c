// \brief Greedy and branch-and-bound unate covering for small instances.
#include "improve/set_cover.hpp"

#include <algorithm>

namespace brevot::improve {

namespace {

// Transposes the rows into the rows of each column. The lists ascend because rows are visited in
// order.
struct ColumnRows {
  std::vector<std::vector<std::uint32_t>> of;  // rows of each column
  explicit ColumnRows(const SetCover& p) : of(p.columns) {
    for (std::uint32_t r = 0; r < p.rows.size(); ++r) {
      for (std::uint32_t c : p.rows[r]) of[c].push_back(r);
    }
  }
};

/// Drops chosen columns whose rows are all covered by other chosen ones, heaviest first.
void drop_redundant(const SetCover& p, const ColumnRows& cr, std::vector<std::uint32_t>& chosen) {
  // `cover` counts, for each row, the chosen columns holding it.
  std::vector<std::uint32_t> cover(p.rows.size(), 0);
  for (std::uint32_t c : chosen) {
    for (std::uint32_t r : cr.of[c]) ++cover[r];
  }
  std::vector<std::uint32_t> order = chosen;
  // Columns are tried heaviest first, and the stable sort keeps the order of `chosen` among equal
  // weights.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return p.weight[a] > p.weight[b]; });
  std::vector<char> keep(p.columns, 0);
  for (std::uint32_t c : chosen) keep[c] = 1;
  for (std::uint32_t c : order) {
    bool needed = false;
    // A column is needed when it is the only chosen cover of some row. Dropping one lowers `cover`
    // at once, so later columns see the reduced counts. For a row {a, b} with a heavier: a is
    // dropped, and b becomes needed.
    for (std::uint32_t r : cr.of[c]) needed |= cover[r] == 1;
    if (!needed) {
      keep[c] = 0;
      for (std::uint32_t r : cr.of[c]) --cover[r];
    }
  }
  chosen.clear();
  // `chosen` is rebuilt in ascending column order.
  for (std::uint32_t c = 0; c < p.columns; ++c) {
    if (keep[c]) chosen.push_back(c);
  }
}

std::vector<std::uint32_t> greedy(const SetCover& p, const ColumnRows& cr) {
  std::vector<char> covered(p.rows.size(), 0);
  std::vector<std::uint32_t> gain(p.columns, 0);
  // `gain` of a column starts as its row count and is kept equal to its uncovered rows.
  for (std::uint32_t c = 0; c < p.columns; ++c) gain[c] = static_cast<std::uint32_t>(cr.of[c].size());
  std::size_t left = p.rows.size();
  std::vector<std::uint32_t> chosen;
  while (left > 0) {
    std::uint32_t best = p.columns;
    for (std::uint32_t c = 0; c < p.columns; ++c) {
      if (gain[c] == 0) continue;
      // The largest gain wins, ties go to the lighter column, and then to the lower index because
      // the comparisons are strict.
      if (best == p.columns || gain[c] > gain[best] ||
          (gain[c] == gain[best] && p.weight[c] < p.weight[best]))
        best = c;
    }
    chosen.push_back(best);
    for (std::uint32_t r : cr.of[best]) {
      if (covered[r]) continue;
      covered[r] = 1;
      --left;
      // Covering row r takes it from the gain of every column in r.
      for (std::uint32_t c : p.rows[r]) --gain[c];
    }
  }
  drop_redundant(p, cr, chosen);
  return chosen;
}

// Depth-first search that mutates `cover`, `chosen`, `weight` and `banned` and restores them after
// each branch. A banned column is closed to the current subtree.
struct Search {
  const SetCover& p;
  const ColumnRows& cr;
  std::uint64_t nodes_left;
  bool exhausted = false;
  std::vector<std::uint32_t> cover;  // chosen columns covering each row
  std::vector<char> banned;
  std::vector<std::uint32_t> chosen;
  std::uint64_t weight = 0;
  std::vector<std::uint32_t> best;
  std::uint64_t best_weight = 0;
  // Each bound computation takes a new `stamp`, so marks from earlier calls count as unset without
  // clearing `mark`.
  std::vector<std::uint32_t> mark;  // scratch for the bound
  std::uint32_t stamp = 0;

  Search(const SetCover& problem, const ColumnRows& rows, std::uint64_t limit)
      : p(problem),
        cr(rows),
        nodes_left(limit),
        cover(p.rows.size(), 0),
        banned(p.columns, 0),
        mark(p.columns, 0) {}

  /// Rows pairwise without a shared open column: each needs its own column.
  std::size_t independent_rows() {
    // Greedily takes uncovered rows that share no open column with a row already taken. Each taken
    // row needs a different column, so the count is a lower bound on the columns still to choose.
    ++stamp;
    std::size_t k = 0;
    for (std::uint32_t r = 0; r < p.rows.size(); ++r) {
      if (cover[r]) continue;
      bool clash = false;
      for (std::uint32_t c : p.rows[r]) clash |= !banned[c] && mark[c] == stamp;
      if (clash) continue;
      ++k;
      for (std::uint32_t c : p.rows[r]) mark[c] = stamp;
    }
    return k;
  }

  void run() {
    // The node budget is shared by the whole search. Once it runs out, `exhausted` stops every
    // remaining loop, and the best found is not proven optimal.
    if (nodes_left == 0) {
      exhausted = true;
      return;
    }
    --nodes_left;
    // The uncovered row with the fewest open columns.
    std::uint32_t pick = static_cast<std::uint32_t>(p.rows.size());
    std::size_t fewest = SIZE_MAX;
    for (std::uint32_t r = 0; r < p.rows.size(); ++r) {
      if (cover[r]) continue;
      std::size_t open = 0;
      for (std::uint32_t c : p.rows[r]) open += !banned[c];
      // The strict comparison keeps the first row among those with equally few open columns.
      if (open < fewest) {
        fewest = open;
        pick = r;
      }
    }
    if (pick == p.rows.size()) {
      // Every row is covered: this cover is kept if it uses fewer columns, or as many columns with
      // less weight.
      if (chosen.size() < best.size() || (chosen.size() == best.size() && weight < best_weight)) {
        best = chosen;
        best_weight = weight;
      }
      return;
    }
    // An uncovered row whose columns are all banned cannot be covered in this subtree.
    if (fewest == 0) return;
    std::size_t bound = chosen.size() + independent_rows();
    // With equal column counts a branch must weigh strictly less. The current `weight` can only
    // grow deeper down, so it is a lower bound.
    if (bound > best.size() || (bound == best.size() && weight >= best_weight)) return;
    std::vector<std::uint32_t> options;
    for (std::uint32_t c : p.rows[pick]) {
      if (!banned[c]) options.push_back(c);
    }
    auto fresh = [&](std::uint32_t c) {
      std::size_t k = 0;
      for (std::uint32_t r : cr.of[c]) k += cover[r] == 0;
      return k;
    };
    std::vector<std::pair<std::size_t, std::uint32_t>> ranked;
    for (std::uint32_t c : options) ranked.push_back({fresh(c), c});
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      // Columns covering the most uncovered rows are tried first, and the lighter one on ties.
      return a.first != b.first ? a.first > b.first : p.weight[a.second] < p.weight[b.second];
    });
    std::vector<std::uint32_t> newly_banned;
    for (const auto& [gain, c] : ranked) {
      chosen.push_back(c);
      weight += p.weight[c];
      for (std::uint32_t r : cr.of[c]) ++cover[r];
      run();
      for (std::uint32_t r : cr.of[c]) --cover[r];
      weight -= p.weight[c];
      chosen.pop_back();
      banned[c] = 1;  // later branches go without c
      newly_banned.push_back(c);
      // On exhaustion the loop stops, but the bans made so far are still lifted.
      if (exhausted) break;
    }
    for (std::uint32_t c : newly_banned) banned[c] = 0;
  }
};

}  // namespace

SetCoverSolution solve_set_cover(const SetCover& problem, std::uint64_t node_limit) {
  ColumnRows cr(problem);
  Search s(problem, cr, node_limit);
  // The greedy cover seeds `best`, so pruning has a bound from the first node.
  s.best = greedy(problem, cr);
  for (std::uint32_t c : s.best) s.best_weight += problem.weight[c];
  s.run();
  SetCoverSolution out;
  out.chosen = s.best;
  std::sort(out.chosen.begin(), out.chosen.end());
  // The result is optimal only when the search finished within the node limit.
  out.optimal = !s.exhausted;
  return out;
}

}  // namespace brevot::improve
