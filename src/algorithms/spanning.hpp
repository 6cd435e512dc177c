// \brief The spanning pass and the deferred pass of A and B.
#pragma once

#include "algorithms/engine.hpp"

namespace brevot::detail {

/// The heuristics with a spanning pass and deferred minterms (A and B).
///
/// The spanning pass visits every ON minterm once in array order: adjacency
/// 0 or 1 is covered at once, a valid spanned cube is accepted, and any other
/// minterm is deferred. The deferred pass then repeatedly takes, among the
/// deferred minterms still uncovered with the smallest adjacency, the first
/// (in order of deferral) that has a neighbour outside the ON array, or the
/// first of them when none has, and prunes its spanned cube.
template <class DropRule>
Block cover_by_spanning(Block a, Block b, const Sites& sites, DropRule rule) {
  return with_engine(std::move(a), std::move(b), sites, [&](auto& e) {
    const unsigned n = e.n();
    // The deferred store: deferred minterms in order of deferral.
    TrackedVector<std::uint32_t> deferred;
    for (std::uint32_t t : e.order()) {
      if (!e.alive(t)) continue;
      if (e.adjacency(t) <= 1) {
        e.cover_low(t);
        continue;
      }
      if (!e.spanned_cube_fails(t)) {
        e.span(t);
        if (e.cube_is_valid()) {
          e.accept(sites.cover_valid);
          continue;
        }
      }
      deferred.push_back(t);
      const auto& points = deferred.size() == 1 ? sites.store_create : sites.store_grow;
      for (int k = 0; k < 5; ++k) {
        if (k == 1 && deferred.size() > 1 && sites.store_grow_cp_counts) {
          const std::size_t count = deferred.size();
          alloc_point_with(points[k], [&] {
            Message counted = points[k];
            counted.id = MessageId::alloc_heuristic_counts;
            counted.fields.push_back(std::to_string(n));
            counted.fields.push_back(std::to_string(count));
            return counted;
          });
        } else {
          at_point(points[k]);
        }
      }
    }
    if (e.mb() == 0) return;

    // Records grouped by adjacency, each group in order of deferral; per
    // group the first record possibly uncovered, the number uncovered, and
    // the uncovered records known to have a neighbour outside the ON array.
    // The records a removal concerns are the removed term's neighbours that
    // are records (neighbourhood is symmetric).
    using MinHeap = std::priority_queue<std::uint32_t, TrackedVector<std::uint32_t>, std::greater<>>;
    const auto records = static_cast<std::uint32_t>(deferred.size());
    TrackedVector<std::int32_t> record_of(e.ma(), -1);
    TrackedVector<TrackedVector<std::uint32_t>> group(256);
    TrackedVector<std::uint32_t> first(256, 0);
    TrackedVector<std::uint32_t> uncovered(256, 0);
    TrackedVector<MinHeap> outside(256);
    TrackedVector<std::uint8_t> queued(records, 0);
    auto queue = [&](std::uint32_t r) {
      if (!queued[r] && e.alive(deferred[r])) {
        queued[r] = 1;
        outside[e.adjacency(deferred[r])].push(r);
      }
    };
    for (std::uint32_t r = 0; r < records; ++r) {
      const std::uint32_t t = deferred[r];
      record_of[t] = static_cast<std::int32_t>(r);
      group[e.adjacency(t)].push_back(r);
      if (!e.alive(t)) continue;
      ++uncovered[e.adjacency(t)];
      for (std::uint32_t u : e.neighbours(t)) {
        if (!e.alive(u)) {
          queue(r);
          break;
        }
      }
    }
    e.track_changes(true);
    e.removed().clear();
    unsigned mark = 2;
    while (e.mb() > 0) {
      for (std::uint32_t t : e.removed()) {
        if (record_of[t] >= 0) --uncovered[e.adjacency(t)];
        for (std::uint32_t u : e.neighbours(t)) {
          if (record_of[u] >= 0) queue(static_cast<std::uint32_t>(record_of[u]));
        }
      }
      e.removed().clear();
      // The smallest adjacency of an uncovered deferred minterm.
      while (uncovered[mark] == 0) ++mark;
      auto& g = group[mark];
      while (!e.alive(deferred[g[first[mark]]])) ++first[mark];
      at_point(sites.cand_list_start);
      if (uncovered[mark] > 1) at_point(sites.cand_list_grow);
      // The candidate: the first with a neighbour outside the ON array.
      MinHeap& out = outside[mark];
      while (!out.empty() && !e.alive(deferred[out.top()])) out.pop();
      at_point(sites.cand_copy);
      std::uint32_t chosen = 0;
      if (!out.empty()) {
        chosen = out.top();
      } else {
        at_point(sites.cand_first_copy);
        chosen = g[first[mark]];
      }
      at_point(sites.rebuilt_cube);
      e.span(deferred[chosen]);  // failed the validity test in the spanning pass
      e.prune_and_accept(rule);
    }
  });
}

}  // namespace brevot::detail
