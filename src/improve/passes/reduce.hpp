// \brief Reduce: every cube shrunk to what it alone must cover, in one of two orders.
#pragma once

#include "improve/passes/improver.hpp"

namespace brevot::improve {

/// Each cube, largest first (smallest first when `reversed`), shrunk to
/// the smallest cube holding the ON minterms no other cube covers.
template <int W>
CbList<W> Improver<W>::reduce(CbList<W> f, bool reversed) {
  const std::size_t m = f.size();
  count(f, +1);
  std::vector<std::uint32_t> order(m);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return f[a].free_count() > f[b].free_count(); });
  if (reversed) std::reverse(order.begin(), order.end());
  std::vector<char> gone(m, 0);
  for (std::uint32_t j : order) {
    deadline_.check();
    Cb<W> sc;
    bool any = false;
    f_.walk(f[j], [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && cnt_[i] == 1) {
        const Bits<W>& p = f_.minterm(i);
        if (!any)
          sc = Cb<W>::point(p);
        else
          sc = supercube(sc, Cb<W>::point(p));
        any = true;
      }
      return true;
    });
    if (!any) {
      add(f[j], -1);
      gone[j] = 1;
      continue;
    }
    f_.walk(f[j], [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && !sc.contains(f_.minterm(i))) --cnt_[i];
      return true;
    });
    f[j] = sc;
  }
  count(f, -1, &gone);
  CbList<W> out;
  for (std::size_t j = 0; j < m; ++j) {
    if (!gone[j]) out.push_back(f[j]);
  }
  return out;
}

}  // namespace brevot::improve
