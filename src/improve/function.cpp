// \brief The minterm table of a problem and the conversions of its cubes.
#include "improve/function.hpp"

#include <algorithm>
#include <bit>

namespace brevot::improve {

// A variable is kept active when its value differs across the ON and DC cubes, or when there are
// no cubes at all; every other variable keeps its single value in `fixed_text`, at position
// full_n-1-v, the position `to_cube` writes it to. For example, one cube fixing v to '1' and
// another fixing it to '0' makes v 'V'.
Space::Space(const Problem& problem) : full_n(problem.n) {
  // A variable varies over a union of cubes when one cube leaves it free or
  // two cubes fix it to different values.
  std::vector<char> seen(full_n, 0);  // 0 none, '0'/'1' the one fixed value, 'V' varies
  for (const auto* list : {&problem.on, &problem.dc}) {
    for (const Cube& c : *list) {
      empty = false;
      for (unsigned v = 0; v < full_n; ++v) {
        char x = c.at(v);
        char& s = seen[v];
        if (x == 'X')
          s = 'V';
        else if (s == 0)
          s = x;
        else if (s != x)
          s = 'V';
      }
    }
  }
  fixed_text.assign(full_n, 'X');
  for (unsigned v = 0; v < full_n; ++v) {
    if (seen[v] == 'V' || seen[v] == 0)
      active.push_back(v);
    else
      fixed_text[full_n - 1 - v] = seen[v];
  }
  // With no cubes every seen[v] stayed 0, so every variable was pushed; clearing makes n() zero.
  if (empty) active.clear();
}

namespace {
// SplitMix64 step; the fixed seed gives the same random keys, and so the same table layout, on
// every run.
std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

template <int W>
Function<W>::Function(const Problem& problem, const Space& space) : space_(&space), n_(space.n()) {
  std::uint64_t seed = 0x5eed;
  // Holds at least one word so that `rk_` is never empty, even when n_ is 0.
  rk_.resize(std::max(1u, n_));
  for (auto& r : rk_) r = splitmix(seed);
  std::uint64_t bound = 0;
  for (const auto* list : {&problem.on, &problem.dc}) {
    for (const Cube& c : *list) {
      // Sums 2^free per cube to size the table, with overlaps counted twice. For example, cubes
      // with 3 and 5 free positions give 8+32=40, so the capacity is bit_ceil(80)=128.
      bound += std::uint64_t{1} << std::min(20u, c.free_positions());
      if (bound > kMaxMinterms) bound = kMaxMinterms;
    }
  }
  // A capacity of twice the bound, rounded up to a power of two, lets `mask_` stand in for a
  // modulo.
  std::uint64_t cap = std::bit_ceil(std::max<std::uint64_t>(16, 2 * bound));
  slots_.assign(cap, 0);
  mask_ = cap - 1;
  pts_.reserve(bound);
  auto add_all = [&](const std::vector<Cube>& list) {
    for (const Cube& cube : list) {
      Cb<W> c = to_cb(cube);
      unsigned freev[W * 64];
      unsigned k = 0;
      c.fr.each([&](unsigned v) { freev[k++] = v; });
      Bits<W> cur = c.val;
      insert(cur);
      std::uint64_t total = std::uint64_t{1} << std::min(k, 20u);
      for (std::uint64_t i = 1; i < total; ++i) {
        // Gray-code order: step i flips the variable at i's lowest set bit, so each of the 2^k
        // minterms is reached with one flip. For k=2 the flips are freev[0], freev[1], freev[0].
        cur.flip(freev[std::countr_zero(i)]);
        insert(cur);
      }
    }
  };
  add_all(problem.on);
  // ON minterms take indices below `on_`; a DC minterm that is already ON is found by `insert` and
  // not added again.
  on_ = static_cast<std::uint32_t>(pts_.size());
  add_all(problem.dc);
  // Up to 20 variables, a direct table is faster than probing.
  if (W == 1 && n_ <= 20) {
    dense_.assign(std::size_t{1} << n_, -1);
    for (std::uint32_t i = 0; i < pts_.size(); ++i) dense_[pts_[i].w[0]] = static_cast<std::int32_t>(i);
  }
}

template <int W>
void Function<W>::insert(const Bits<W>& m) {
  // Linear probing, where a slot holds index+1 so that 0 marks an empty slot.
  std::uint64_t h = key(m);
  for (std::uint64_t s = h & mask_;; s = (s + 1) & mask_) {
    std::uint32_t e = slots_[s];
    if (e == 0) {
      pts_.push_back(m);
      slots_[s] = static_cast<std::uint32_t>(pts_.size());
      return;
    }
    if (pts_[e - 1] == m) return;
  }
}

template <int W>
Cb<W> Function<W>::to_cb(const Cube& cube) const {
  Cb<W> c;
  for (unsigned j = 0; j < n_; ++j) {
    char x = cube.at(space_->active[j]);
    if (x == 'X')
      c.fr.set(j);
    else if (x == '1')
      c.val.set(j);
  }
  return c;
}

template <int W>
Cube Function<W>::to_cube(const Cb<W>& c) const {
  std::string text = space_->fixed_text;
  unsigned full = space_->full_n;
  for (unsigned j = 0; j < n_; ++j) {
    text[full - 1 - space_->active[j]] = c.fr.bit(j) ? 'X' : (c.val.bit(j) ? '1' : '0');
  }
  return Cube(text);
}

template class Function<1>;
template class Function<2>;
template class Function<4>;

}  // namespace brevot::improve
