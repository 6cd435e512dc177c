// \brief Irredundant: a subset of the cover that still covers every ON minterm,
// chosen by an exact set cover where small, greedily otherwise.
#pragma once

#include "improve/minterm_matrix.hpp"
#include "improve/passes/improver.hpp"

namespace brevot::improve {

template <int W>
CbList<W> Improver<W>::irredundant(const CbList<W>& f) {
  const std::size_t m = f.size();
  count(f, +1);
  std::vector<char> essential(m, 0);
  for (std::size_t j = 0; j < m; ++j) {
    deadline_.check();
    bool unique = false;
    f_.walk(f[j], [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && cnt_[i] == 1) unique = true;
      return !unique;
    });
    essential[j] = unique;
  }
  count(f, -1);
  // What the essential cubes leave uncovered, the others must cover.
  for (std::size_t j = 0; j < m; ++j) {
    if (essential[j]) add(f[j], +1);
  }
  MintermMatrix<W> matrix(f_);
  std::vector<std::uint32_t> cols;
  for (std::size_t j = 0; j < m; ++j) {
    if (essential[j]) continue;
    if (matrix.add_column(f[j], [&](std::int32_t i) { return cnt_[i] == 0; })) {
      cols.push_back(static_cast<std::uint32_t>(j));
    }
  }
  for (std::size_t j = 0; j < m; ++j) {
    if (essential[j]) add(f[j], -1);
  }
  CbList<W> out;
  std::vector<char> keep(m, 0);
  for (std::size_t j = 0; j < m; ++j) keep[j] = essential[j];
  if (!cols.empty()) {
    SetCover& sc = matrix.matrix();
    std::sort(sc.rows.begin(), sc.rows.end());
    sc.rows.erase(std::unique(sc.rows.begin(), sc.rows.end()), sc.rows.end());
    std::vector<std::uint32_t> chosen = solve_set_cover(sc, kIrredundantNodes).chosen;
    for (std::uint32_t c : chosen) keep[cols[c]] = 1;
  }
  for (std::size_t j = 0; j < m; ++j) {
    if (keep[j]) out.push_back(f[j]);
  }
  return out;
}

}  // namespace brevot::improve
