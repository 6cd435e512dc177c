// \brief Fixed-width bit sets and cubes for the improving passes.
//
// `Bits<W>` holds one bit per variable in W 64-bit words (a packed term); `Cb<W>` is a cube as
// two bit planes: `fr` marks the free positions and `val` the value of each
// fixed one (0 at free positions). A minterm is a `Bits<W>`.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "model/packed_term.hpp"

namespace brevot::improve {

/// A set of variables, or a minterm: the packed term of the minterm arrays.
template <int W>
using Bits = Word<W>;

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
