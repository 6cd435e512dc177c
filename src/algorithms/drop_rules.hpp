// \brief The drop rules: which tied neighbour leaves an invalid cube.
#pragma once

#include "algorithms/engine.hpp"

namespace brevot::detail {

/// The first tied neighbour no longer in the ON array, else the first tied.
struct DropFirstOutside {
  template <class E>
  std::size_t operator()(E& e, const TrackedVector<std::uint16_t>& ties) const {
    for (std::uint16_t j : ties) {
      if (!e.alive(e.kept()[j].term)) return j;
    }
    return ties.front();
  }
};

/// The drop candidates: tied neighbours no longer in the ON array.
template <class E>
void drop_candidates(E& e, const TrackedVector<std::uint16_t>& ties, TrackedVector<std::uint16_t>& out) {
  at_point(e.sites().cand_start);
  out.clear();
  for (std::uint16_t j : ties) {
    if (!e.alive(e.kept()[j].term)) {
      out.push_back(j);
      at_point(e.sites().cand_grow);
    }
  }
}

/// Among `list`, the entry whose neighbour has the fewest neighbours still in
/// the ON array: the first such entry, or the last when `last` is set.
template <class E>
std::size_t fewest_on_neighbours(E& e, const TrackedVector<std::uint16_t>& list, bool last) {
  std::size_t pos = list.front();
  std::uint32_t best = e.on_adjacency(e.kept()[pos].term);
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::uint32_t c = e.on_adjacency(e.kept()[list[i]].term);
    if (c < best || (last && c == best)) {
      best = c;
      pos = list[i];
    }
  }
  return pos;
}

/// Among the drop candidates (tied neighbours outside the ON array), the one
/// with the fewest uncovered ON neighbours, the earliest among equals; the
/// first tied neighbour when there is no candidate.
struct DropLeastAdjacentCandidate {
  TrackedVector<std::uint16_t> candidates;
  template <class E>
  std::size_t operator()(E& e, const TrackedVector<std::uint16_t>& ties) {
    drop_candidates(e, ties, candidates);
    if (candidates.empty()) return ties.front();
    return fewest_on_neighbours(e, candidates, false);
  }
};

}  // namespace brevot::detail
