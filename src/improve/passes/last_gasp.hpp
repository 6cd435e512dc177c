// \brief Last gasp: the cubes reduced against the whole cover at once, pairs of
// them joined into new primes, the cheapest irredundant cover kept.
#pragma once

#include "improve/passes/improver.hpp"

namespace brevot::improve {

/// Every cube reduced against the whole cover at once; pairs of reduced
/// cubes that fit in one implicant give new primes; the cheapest
/// irredundant cover of the old cubes and the new primes is returned.
template <int W>
CbList<W> Improver<W>::last_gasp(const CbList<W>& f) {
  const std::size_t m = f.size();
  count(f, +1);
  CbList<W> g;
  for (std::size_t j = 0; j < m; ++j) {
    Cb<W> sc;
    bool any = false;
    f_.walk(f[j], [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && cnt_[i] == 1) {
        Cb<W> p = Cb<W>::point(f_.minterm(i));
        sc = any ? supercube(sc, p) : p;
        any = true;
      }
      return true;
    });
    if (any) g.push_back(sc);
  }
  count(f, -1);
  std::vector<Bits<W>> r(g.size());
  for (std::size_t a = 0; a < g.size(); ++a) r[a] = raisable(g[a]);
  CbList<W> fresh;
  for (std::size_t a = 0; a < g.size(); ++a) {
    deadline_.check();
    for (std::size_t b = a + 1; b < g.size(); ++b) {
      Cb<W> s = supercube(g[a], g[b]);
      if (!minus(s.fr, g[a].fr).subset_of(r[a]) || !minus(s.fr, g[b].fr).subset_of(r[b])) continue;
      if (!f_.implicant(s)) continue;
      fresh.push_back(make_prime(s, r[a] & r[b]));
    }
  }
  if (fresh.empty()) return f;
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
  CbList<W> all = fresh;
  for (const auto& c : f) {
    if (!std::binary_search(fresh.begin(), fresh.end(), c)) all.push_back(c);
  }
  return irredundant(all);
}

}  // namespace brevot::improve
