// \brief The selection of D to H: the next minterm is the one with the
// fewest uncovered ON neighbours, kept in order as minterms are removed.
#pragma once

#include "algorithms/engine.hpp"

namespace brevot::detail {

/// Which minterm a selection step takes: the fewest neighbours still in the
/// ON array first, then (when `by_adjacency`) the fewest neighbours in the
/// ON+DC array, then the earliest in the ON array.
template <class E>
class Selection {
 public:
  Selection(E& e, bool by_adjacency) : e_(e), by_adjacency_(by_adjacency) {
    e_.count_on_neighbours();
    e_.track_changes(true);
    e_.removed().clear();
    e_.lowered().clear();
    const auto& order = e_.order();
    count_.assign(256, 0);
    TrackedVector<std::uint64_t> keys;
    keys.reserve(e_.mb());
    for (std::uint32_t p = 0; p < order.size(); ++p) {
      const std::uint32_t t = order[p];
      if (!e_.alive(t)) continue;
      ++count_[e_.on_adjacency(t)];
      keys.push_back(key(t, p));
    }
    heap_ = Heap(std::greater<>(), std::move(keys));
    position_.resize(e_.ma());
    shadow_.assign(e_.ma(), 0);
    for (std::uint32_t p = 0; p < order.size(); ++p) {
      position_[order[p]] = p;
      shadow_[order[p]] = static_cast<std::uint8_t>(e_.on_adjacency(order[p]));
    }
  }

  /// The next minterm to cover; only called while the ON array has terms.
  std::uint32_t next() {
    update();
    sample_memory();
    for (;;) {
      const std::uint64_t k = heap_.top();
      const std::uint32_t p = static_cast<std::uint32_t>(k & 0xFFFFFFFFu);
      const std::uint32_t t = e_.order()[p];
      if (e_.alive(t) && (k >> 48) == e_.on_adjacency(t)) {
        at_point(e_.sites().select_start);
        if (count_[e_.on_adjacency(t)] > 1) at_point(e_.sites().select_grow);
        return t;
      }
      heap_.pop();
    }
  }

 private:
  std::uint64_t key(std::uint32_t t, std::uint32_t p) const {
    const std::uint64_t adj = by_adjacency_ ? e_.adjacency(t) : 0;
    return (std::uint64_t{e_.on_adjacency(t)} << 48) | (adj << 32) | p;
  }

  // Brings the heap and the counts up to date with the removals since the
  // last step.
  void update() {
    for (std::uint32_t t : e_.removed()) --count_[shadow_[t]];
    for (std::uint32_t u : e_.lowered()) {
      if (!e_.alive(u) || shadow_[u] == e_.on_adjacency(u)) continue;
      --count_[shadow_[u]];
      shadow_[u] = static_cast<std::uint8_t>(e_.on_adjacency(u));
      ++count_[shadow_[u]];
      heap_.push(key(u, position_[u]));
    }
    e_.removed().clear();
    e_.lowered().clear();
  }

  E& e_;
  bool by_adjacency_;
  using Heap = std::priority_queue<std::uint64_t, TrackedVector<std::uint64_t>, std::greater<>>;
  Heap heap_;
  TrackedBuffer<std::uint32_t> position_;
  TrackedBuffer<std::uint8_t> shadow_;  // ON adjacency the counts were taken at
  TrackedVector<std::uint32_t> count_;  // alive ON minterms per ON adjacency
};

/// The heuristics that select by fewest uncovered ON neighbours: the
/// low-adjacency pass, then one selection step per cube.
template <class DropRule>
Block cover_by_selection(Block a, Block b, const Sites& sites, bool by_adjacency, DropRule rule) {
  return with_engine(std::move(a), std::move(b), sites, [&](auto& e) {
    e.low_adjacency_pass();
    if (e.mb() == 0) return;
    Selection sel(e, by_adjacency);
    while (e.mb() > 0) e.cover_minterm(sel.next(), rule);
  });
}

}  // namespace brevot::detail
