// \brief Algorithm G: selection as algorithm F; a pruning step drops the
// tied neighbour with the fewest uncovered ON neighbours, among those
// outside the ON array if there are any, the last among equals.
#include "algorithms/cuvant.hpp"
#include "algorithms/engine.hpp"
#include "algorithms/sites.hpp"

namespace brevot {

namespace {

#define SITE(var, num) BREVOT_SITE("CUVANT_G", var, num)
const detail::Sites kSites = [] {
  detail::Sites s;
  s.temp = SITE("temp", 1);
  s.cover_header = SITE("s", 2);
  s.cover_low = SITE("s", 3);
  s.select_start = SITE("pm", 4);
  s.select_grow = SITE("pm", 5);
  s.cover_valid = SITE("s", 6);
  s.tie_start = SITE("pm", 7);
  s.tie_grow = SITE("pm", 8);
  s.cand_start = SITE("pm1", 9);
  s.cand_grow = SITE("pm1", 10);
  s.shrink = SITE("c", 11);
  s.cover_prune = SITE("s", 12);
  return s;
}();
#undef SITE

struct DropLastLeastAdjacent {
  TrackedVector<std::uint16_t> candidates;
  template <class E>
  std::size_t operator()(E& e, const TrackedVector<std::uint16_t>& ties) {
    detail::drop_candidates(e, ties, candidates);
    return detail::fewest_on_neighbours(e, candidates.empty() ? ties : candidates, true);
  }
};

}  // namespace

Block cuvant_g(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, true, DropLastLeastAdjacent{});
}

}  // namespace brevot
