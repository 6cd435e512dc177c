// \brief A problem held as a table of its minterms for the improving passes.
//
// The variables that take one value in every ON and DC minterm are left out
// (every implicant fixes them to that value); the others are renumbered
// 0..n-1 and held in `Bits<W>`. The minterms (ON first, then the don't cares
// that are not ON) sit in an open-addressing table keyed by an exclusive or
// of one random word per set variable, so the keys of all minterms of a cube
// follow one from another at one operation each.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"
#include "improve/bits.hpp"

namespace brevot::improve {

/// Which variables vary over ON + DC, and the values of the others.
struct Space {
  unsigned full_n = 0;
  std::vector<unsigned> active;  ///< active[j]: the problem's variable for position j
  std::string fixed_text;        ///< a written cube with the constant values, X where active
  bool empty = true;             ///< no ON and no DC cube

  explicit Space(const Problem& problem);
  unsigned n() const { return static_cast<unsigned>(active.size()); }
};

/// Runs f(std::integral_constant<int, W>{}) for the smallest W in 1, 2, 4 that holds n bits.
template <class F>
decltype(auto) with_width(unsigned n, F&& f) {
  if (n <= 64) return f(std::integral_constant<int, 1>{});
  if (n <= 128) return f(std::integral_constant<int, 2>{});
  return f(std::integral_constant<int, 4>{});
}

template <int W>
class Function {
 public:
  /// Builds the table of ON and DC minterms of `problem` over `space`.
  Function(const Problem& problem, const Space& space);

  unsigned n() const { return n_; }
  std::uint32_t on_count() const { return on_; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(pts_.size()); }
  const Bits<W>& minterm(std::uint32_t i) const { return pts_[i]; }

  /// Index of `m`, or -1 when it is neither ON nor DC.
  std::int32_t find(const Bits<W>& m) const {
    if constexpr (W == 1) {
      if (!dense_.empty()) return dense_[m.w[0]];
    }
    return find(m, key(m));
  }

  /// Index of `m` given its key (`key(m)`), or -1.
  std::int32_t find_keyed(const Bits<W>& m, std::uint64_t h) const { return find(m, h); }
  /// The key of a minterm; flipping variable v changes it by `flip_key(v)`.
  std::uint64_t key(const Bits<W>& m) const {
    std::uint64_t h = 0;
    m.each([&](unsigned v) { h ^= rk_[v]; });
    return h;
  }
  std::uint64_t flip_key(unsigned v) const { return rk_[v]; }

  /// Calls f(index or -1) for every minterm of `c` until f returns false;
  /// false when stopped early.
  template <class F>
  bool walk(const Cb<W>& c, F&& f) const {
    unsigned freev[W * 64];
    unsigned k = 0;
    c.fr.each([&](unsigned v) { freev[k++] = v; });
    Bits<W> cur = c.val;
    std::uint64_t h = key(cur);
    if (!f(find(cur, h))) return false;
    if (k >= 32) return true;  // never asked for: implicants have at most 16 free positions
    const std::uint32_t total = std::uint32_t{1} << k;
    for (std::uint32_t i = 1; i < total; ++i) {
      unsigned v = freev[std::countr_zero(i)];
      cur.flip(v);
      h ^= rk_[v];
      if (!f(find(cur, h))) return false;
    }
    return true;
  }

  /// True when every minterm of `c` is ON or DC.
  bool implicant(const Cb<W>& c) const {
    int k = c.fr.count();
    if (k > 16 || (std::uint64_t{1} << k) > pts_.size()) return false;
    return walk(c, [](std::int32_t i) { return i >= 0; });
  }

  /// For an implicant `c` with `v` fixed: true when raising `v` keeps it an implicant.
  bool implicant_half(const Cb<W>& c, unsigned v) const { return implicant(c.flipped(v)); }

  /// Converts between the problem's cubes and this function's.
  Cb<W> to_cb(const Cube& cube) const;
  Cube to_cube(const Cb<W>& c) const;

 private:
  std::int32_t find(const Bits<W>& m, std::uint64_t h) const {
    if constexpr (W == 1) {
      if (!dense_.empty()) return dense_[m.w[0]];
    }
    for (std::uint64_t s = h & mask_;; s = (s + 1) & mask_) {
      std::uint32_t e = slots_[s];
      if (e == 0) return -1;
      if (pts_[e - 1] == m) return static_cast<std::int32_t>(e - 1);
    }
  }
  void insert(const Bits<W>& m);

  const Space* space_;
  unsigned n_;
  std::uint32_t on_ = 0;
  std::vector<Bits<W>> pts_;
  std::vector<std::uint64_t> rk_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::int32_t> dense_;  ///< for few variables: the index of every minterm, or -1
  std::uint64_t mask_ = 0;
};

}  // namespace brevot::improve
