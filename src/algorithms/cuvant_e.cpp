// \brief Algorithm E: selection as algorithm D; a pruning step drops, among
// the tied neighbours outside the ON array, the one with the fewest
// uncovered ON neighbours.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/engine.hpp"
#include "algorithms/sites.hpp"

namespace brevot {

namespace {

#define SITE(var, num) BREVOT_SITE("CUVANT_E", var, num)
const detail::Sites kSites = [] {
  detail::Sites s;
  s.temp = SITE("temp", 1);
  s.cover_header = SITE("s", 2);
  s.cover_low = SITE("s", 3);
  s.cover_valid = SITE("s", 4);
  s.tie_start = SITE("pm", 5);
  s.tie_grow = SITE("pm", 6);
  s.cand_start = SITE("pm1", 7);
  s.cand_grow = SITE("pm1", 8);
  s.shrink = SITE("c", 9);
  s.cover_prune = SITE("s", 10);
  return s;
}();
#undef SITE

}  // namespace

Block cuvant_e(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, false,
                                    detail::DropLeastAdjacentCandidate{});
}

}  // namespace brevot
