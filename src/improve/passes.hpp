// \brief The passes that make a cover smaller: expand every cube to a prime,
// keep an irredundant subset, reduce every cube to what it alone must cover,
// and the last-gasp round that joins pairs of reduced cubes into one prime.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "brevot/cube.hpp"
#include "improve/function.hpp"
#include "improve/set_cover.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

template <int W>
using CbList = std::vector<Cb<W>>;

template <int W>
Cost cost_of(const CbList<W>& f, unsigned n) {
  Cost c{f.size(), 0};
  for (const auto& x : f) c.literals += n - static_cast<unsigned>(x.free_count());
  return c;
}

/// Rows of at most this many partially redundant cubes go to the exact search.
inline constexpr std::uint64_t kIrredundantNodes = 20000;

template <int W>
class Improver {
 public:
  explicit Improver(const Function<W>& f, runtime::Deadline deadline = {})
      : f_(f), cnt_(f.on_count(), 0), deadline_(deadline) {
    for (unsigned v = 0; v < f.n(); ++v) all_.set(v);
  }

  /// The whole loop on a cover of the ON minterms by implicants. Once the
  /// deadline passes, the cheapest cover reached so far.
  CbList<W> improve(CbList<W> cover) {
    try {
      improve_in_place(cover);
    } catch (const runtime::Interrupted&) {
      std::fill(cnt_.begin(), cnt_.end(), 0u);  // the pass stopped left its counts
      out_of_time_ = true;
    }
    return cover;
  }

  /// True once the deadline cut an improvement short.
  bool out_of_time() const { return out_of_time_; }

  /// The loop of `improve`: `cover` is replaced only by the result of whole passes.
  void improve_in_place(CbList<W>& cover) {
    CbList<W> first = irredundant(expand(cover));
    cover = std::move(first);
    Cost cost = cost_of(cover, f_.n());
    bool shaken = false;  // the reversed reduction was tried since the last gain
    auto take = [&](CbList<W>& next) {
      Cost c = cost_of(next, f_.n());
      if (!(c < cost)) return false;
      cover = std::move(next);
      cost = c;
      return true;
    };
    for (;;) {
      CbList<W> next = irredundant(expand(reduce(cover, false)));
      if (take(next)) {
        shaken = false;
        continue;
      }
      next = last_gasp(cover);
      if (take(next)) {
        shaken = false;
        continue;
      }
      // Out of a local minimum: reduce the smallest cubes first, once.
      if (!shaken) {
        shaken = true;
        next = irredundant(expand(reduce(cover, true)));
        if (take(next)) continue;
      }
      return;
    }
  }

  /// The fixed variables of `c` that can each be raised alone.
  Bits<W> raisable(const Cb<W>& c) const {
    Bits<W> r;
    Bits<W> fixed = minus(all_, c.fr);
    fixed.each([&](unsigned v) {
      if (f_.implicant_half(c, v)) r.set(v);
    });
    return r;
  }

  /// Raises literals of `c` (among `cand`) until it is prime, each time
  /// the one that leaves the most others raisable: a large prime.
  Cb<W> make_prime(Cb<W> c, Bits<W> cand) const {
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

  CbList<W> expand(CbList<W> f) {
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

  CbList<W> irredundant(const CbList<W>& f) {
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
    std::vector<std::int32_t> row_of(f_.on_count(), -1);
    SetCover sc;
    std::vector<std::uint32_t> cols;
    for (std::size_t j = 0; j < m; ++j) {
      if (essential[j]) continue;
      bool useful = false;
      std::uint32_t col = static_cast<std::uint32_t>(cols.size());
      f_.walk(f[j], [&](std::int32_t i) {
        if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && cnt_[i] == 0) {
          if (row_of[i] < 0) {
            row_of[i] = static_cast<std::int32_t>(sc.rows.size());
            sc.rows.emplace_back();
          }
          sc.rows[row_of[i]].push_back(col);
          useful = true;
        }
        return true;
      });
      if (useful) cols.push_back(static_cast<std::uint32_t>(j));
    }
    for (std::size_t j = 0; j < m; ++j) {
      if (essential[j]) add(f[j], -1);
    }
    CbList<W> out;
    std::vector<char> keep(m, 0);
    for (std::size_t j = 0; j < m; ++j) keep[j] = essential[j];
    if (!cols.empty()) {
      std::sort(sc.rows.begin(), sc.rows.end());
      sc.rows.erase(std::unique(sc.rows.begin(), sc.rows.end()), sc.rows.end());
      sc.columns = static_cast<std::uint32_t>(cols.size());
      for (std::uint32_t j : cols) sc.weight.push_back(f_.n() - static_cast<unsigned>(f[j].free_count()));
      std::vector<std::uint32_t> chosen = solve_set_cover(sc, kIrredundantNodes).chosen;
      for (std::uint32_t c : chosen) keep[cols[c]] = 1;
    }
    for (std::size_t j = 0; j < m; ++j) {
      if (keep[j]) out.push_back(f[j]);
    }
    return out;
  }

  /// Each cube, largest first (smallest first when `reversed`), shrunk to
  /// the smallest cube holding the ON minterms no other cube covers.
  CbList<W> reduce(CbList<W> f, bool reversed) {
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

  /// Every cube reduced against the whole cover at once; pairs of reduced
  /// cubes that fit in one implicant give new primes; the cheapest
  /// irredundant cover of the old cubes and the new primes is returned.
  CbList<W> last_gasp(const CbList<W>& f) {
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

 private:
  bool on(std::int32_t i) const { return i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count(); }
  void add(const Cb<W>& c, int d) {
    f_.walk(c, [&](std::int32_t i) {
      if (on(i)) cnt_[i] += d;
      return true;
    });
  }
  void count(const CbList<W>& f, int d, const std::vector<char>* skip = nullptr) {
    for (std::size_t j = 0; j < f.size(); ++j) {
      if (!skip || !(*skip)[j]) add(f[j], d);
    }
  }
  const Function<W>& f_;
  std::vector<std::uint32_t> cnt_;
  Bits<W> all_;
  runtime::Deadline deadline_;
  bool out_of_time_ = false;
};

}  // namespace brevot::improve
