// \brief Drop rules that look at the tied neighbours' uncovered ON neighbours.
#pragma once

#include "algorithms/engine.hpp"

namespace brevot::detail {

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
