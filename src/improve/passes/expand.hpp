// \brief Expand: every cube of a cover raised to a prime, raising first the literals
// that let it swallow most other cubes, then growing it to a large prime.
#pragma once

#include "improve/passes/improver.hpp"

namespace brevot::improve {

/// The fixed variables of `c` that can each be raised alone.
template <int W>
Bits<W> Improver<W>::raisable(const Cb<W>& c) const {
  Bits<W> r;
  Bits<W> fixed = minus(all_, c.fr);
  fixed.each([&](unsigned v) {
    if (f_.implicant_half(c, v)) r.set(v);
  });
  return r;
}

/// Raises literals of `c` (among `cand`) until it is prime, each time
/// the one that leaves the most others raisable: a large prime.
template <int W>
Cb<W> Improver<W>::make_prime(Cb<W> c, Bits<W> cand) const {
  Bits<W> open;
  minus(cand, c.fr).each([&](unsigned v) {
    if (f_.implicant_half(c, v)) open.set(v);
  });
  while (!open.none()) {
    unsigned pick = 0;
    int most = -1;
    open.each([&](unsigned v) {
      Cb<W> t = c.raised(v);
      int left = 0;
      minus(open, t.fr).each([&](unsigned u) { left += f_.implicant_half(t, u); });
      if (left > most) {
        most = left;
        pick = v;
      }
    });
    c = c.raised(pick);
    Bits<W> next;
    minus(open, c.fr).each([&](unsigned u) {
      if (f_.implicant_half(c, u)) next.set(u);
    });
    open = next;
  }
  return c;
}

/// Every cube raised to a prime (see the file comment).
template <int W>
CbList<W> Improver<W>::expand(CbList<W> f) {
  const std::size_t m = f.size();
  std::vector<std::uint32_t> order(m);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return f[a].free_count() > f[b].free_count(); });
  // The cubes not yet expanded nor covered, and where each sits in that list.
  std::vector<std::uint32_t> pending(order), slot(m);
  for (std::uint32_t k = 0; k < m; ++k) slot[pending[k]] = k;
  std::vector<char> gone(m, 0);
  auto drop = [&](std::uint32_t d) {
    std::uint32_t k = slot[d];
    std::uint32_t last = pending.back();
    pending[k] = last;
    slot[last] = k;
    pending.pop_back();
  };
  std::vector<std::uint32_t> feasible, reach;
  unsigned score[W * 64];
  for (std::uint32_t j : order) {
    if (gone[j]) continue;
    deadline_.check();
    drop(j);
    Cb<W> c = f[j];
    const Bits<W> r = raisable(c);
    const Bits<W> keep_fixed = minus(minus(all_, c.fr), r);
    // The cubes that c can grow to cover: raise first the literal that
    // most of them need, until none is left. A cube that cannot be
    // covered now cannot be covered by a larger c either.
    feasible.clear();
    for (std::uint32_t d : pending) {
      const Cb<W>& e = f[d];
      if (!((e.fr | (e.val ^ c.val)) & keep_fixed).none()) continue;
      if (f_.implicant(supercube(c, e))) feasible.push_back(d);
    }
    reach = feasible;
    while (!feasible.empty()) {
      std::fill(score, score + f_.n(), 0u);
      for (std::uint32_t d : feasible) {
        minus(supercube(c, f[d]).fr, c.fr).each([&](unsigned v) { ++score[v]; });
      }
      unsigned pick = f_.n();
      for (unsigned v = 0; v < f_.n(); ++v) {
        if (score[v] > 0 && (pick == f_.n() || score[v] > score[pick])) pick = v;
      }
      if (pick == f_.n()) break;  // all feasible cubes already inside
      const Cb<W> before = c;
      c = c.raised(pick);
      std::size_t keep = 0;
      for (std::uint32_t d : feasible) {
        Cb<W> s = supercube(c, f[d]);
        if (s == c) continue;  // covered now
        // The supercube grew only when d agreed with c on the raised literal.
        bool grew = !supercube(before, f[d]).fr.bit(pick);
        if (!grew || (minus(s.fr, c.fr).subset_of(r) && f_.implicant(s))) feasible[keep++] = d;
      }
      feasible.resize(keep);
    }
    c = make_prime(c, r);
    f[j] = c;
    // Only cubes that were feasible at the start can lie inside the prime.
    for (std::uint32_t d : reach) {
      if (!gone[d] && c.contains(f[d])) {
        gone[d] = 1;
        drop(d);
      }
    }
  }
  // Two cubes may have grown into the same prime: the first is kept.
  std::vector<std::uint32_t> kept;
  for (std::uint32_t j = 0; j < m; ++j) {
    if (!gone[j]) kept.push_back(j);
  }
  std::vector<std::uint32_t> by_cube(kept);
  std::stable_sort(by_cube.begin(), by_cube.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return f[a] < f[b]; });
  for (std::size_t k = 1; k < by_cube.size(); ++k) {
    if (f[by_cube[k]] == f[by_cube[k - 1]]) gone[by_cube[k]] = 1;
  }
  CbList<W> out;
  for (std::uint32_t j : kept) {
    if (!gone[j]) out.push_back(f[j]);
  }
  return out;
}

}  // namespace brevot::improve
