// \brief Fixed-width bit sets and cubes for the improving passes.
//
// `Bits<W>` holds one bit per variable in W 64-bit words; `Cb<W>` is a cube as
// two bit planes: `fr` marks the free positions and `val` the value of each
// fixed one (0 at free positions). A minterm is a `Bits<W>`.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace brevot::improve {

template <int W>
struct Bits {
  std::array<std::uint64_t, W> w{};

  bool get(unsigned v) const { return (w[v >> 6] >> (v & 63)) & 1u; }
  void set(unsigned v) { w[v >> 6] |= std::uint64_t{1} << (v & 63); }
  void reset(unsigned v) { w[v >> 6] &= ~(std::uint64_t{1} << (v & 63)); }
  void flip(unsigned v) { w[v >> 6] ^= std::uint64_t{1} << (v & 63); }

  friend Bits operator|(const Bits& a, const Bits& b) {
    Bits r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] | b.w[i];
    return r;
  }
  friend Bits operator&(const Bits& a, const Bits& b) {
    Bits r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] & b.w[i];
    return r;
  }
  friend Bits operator^(const Bits& a, const Bits& b) {
    Bits r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] ^ b.w[i];
    return r;
  }
  /// a & ~b
  friend Bits minus(const Bits& a, const Bits& b) {
    Bits r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] & ~b.w[i];
    return r;
  }
  bool none() const {
    std::uint64_t acc = 0;
    for (int i = 0; i < W; ++i) acc |= w[i];
    return acc == 0;
  }
  /// True when every bit of this is set in `o`.
  bool subset_of(const Bits& o) const {
    std::uint64_t acc = 0;
    for (int i = 0; i < W; ++i) acc |= w[i] & ~o.w[i];
    return acc == 0;
  }
  bool disjoint(const Bits& o) const {
    std::uint64_t acc = 0;
    for (int i = 0; i < W; ++i) acc |= w[i] & o.w[i];
    return acc == 0;
  }
  int count() const {
    int c = 0;
    for (int i = 0; i < W; ++i) c += std::popcount(w[i]);
    return c;
  }
  /// Calls f(v) for every set bit, lowest first.
  template <class F>
  void each(F&& f) const {
    for (int i = 0; i < W; ++i) {
      for (std::uint64_t x = w[i]; x; x &= x - 1) f(static_cast<unsigned>(i * 64 + std::countr_zero(x)));
    }
  }
  bool operator==(const Bits& o) const {
    std::uint64_t diff = 0;
    for (int i = 0; i < W; ++i) diff |= w[i] ^ o.w[i];
    return diff == 0;
  }
  bool operator<(const Bits& o) const {
    for (int i = W - 1; i >= 0; --i) {
      if (w[i] != o.w[i]) return w[i] < o.w[i];
    }
    return false;
  }
};

template <int W>
struct Cb {
  Bits<W> val;  ///< values of the fixed positions, 0 at free ones
  Bits<W> fr;   ///< free positions

  static Cb point(const Bits<W>& m) { return Cb{m, Bits<W>{}}; }
  int free_count() const { return fr.count(); }
  /// True when every minterm of `o` lies in this cube.
  bool contains(const Cb& o) const { return o.fr.subset_of(fr) && minus(val ^ o.val, fr).none(); }
  bool contains(const Bits<W>& m) const { return minus(val ^ m, fr).none(); }
  bool intersects(const Cb& o) const { return minus(val ^ o.val, fr | o.fr).none(); }
  /// The smallest cube containing both.
  friend Cb supercube(const Cb& a, const Cb& b) {
    Cb r;
    r.fr = a.fr | b.fr | (a.val ^ b.val);
    r.val = minus(a.val, r.fr);
    return r;
  }
  /// The cube with the fixed variable `v` raised to free.
  Cb raised(unsigned v) const {
    Cb r = *this;
    r.fr.set(v);
    r.val.reset(v);
    return r;
  }
  /// The cube with the fixed variable `v` given its other value.
  Cb flipped(unsigned v) const {
    Cb r = *this;
    r.val.flip(v);
    return r;
  }
  bool operator==(const Cb& o) const { return val == o.val && fr == o.fr; }
  bool operator<(const Cb& o) const { return fr == o.fr ? val < o.val : fr < o.fr; }
};

}  // namespace brevot::improve
