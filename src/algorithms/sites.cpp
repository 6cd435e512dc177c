/*
 * Builds a heuristic's failure messages, one per allocation point, numbering the points from 1 in
 * one fixed order. Blocks the layout lacks are skipped, so later points take the lower numbers.
 */
#include "algorithms/sites.hpp"

#include "algorithms/registry.hpp"
#include "runtime/messages.hpp"

namespace brevot::detail {

Sites make_sites(Algorithm heuristic, const SiteLayout& layout) {
  const std::string module(heuristic_entry(heuristic).module);
  int number = 0;
  // The pre-increment numbers the first point 1.
  auto next = [&](const char* block) { return heuristic_point(module, block, ++number); };
  // A list's two points: started, then grown.
  auto list = [&](Message& start, Message& grow, const char* block) {
    start = next(block);
    grow = next(block);
  };
  Sites s;
  s.temp = next("temp");
  s.cover_header = next("s");
  s.cover_low = next("s");
  // With a selection list, cover_valid moves after its two points. For example, temp 1, header 2,
  // low 3, select start 4, select grow 5, cover_valid 6.
  if (!layout.selection_list) s.cover_valid = next("s");
  if (layout.deferred_store) {
    const char* blocks[5] = {"ad", "cp", "mt", "at", "ca"};
    // All five store blocks are created before any of them grows.
    for (int k = 0; k < 5; ++k) s.store_create[k] = next(blocks[k]);
    for (int k = 0; k < 5; ++k) s.store_grow[k] = next(blocks[k]);
    list(s.cand_list_start, s.cand_list_grow, "mp");
    s.cand_copy = next("c");
    s.cand_first_copy = next("c");
    s.rebuilt_cube = next("d");
  }
  if (layout.selection_list) {
    list(s.select_start, s.select_grow, "pm");
    s.cover_valid = next("s");
  }
  if (layout.tie_list) list(s.tie_start, s.tie_grow, "pm");
  if (layout.candidates) list(s.cand_start, s.cand_grow, "pm1");
  if (layout.trials) {
    s.least = next("pm2");
    s.trial = next("c1");
  }
  s.shrink = next("c");
  s.cover_prune = next("s");
  return s;
}

}  // namespace brevot::detail
