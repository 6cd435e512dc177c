// \brief Algorithm D: after the low-adjacency pass, always the first minterm
// with the fewest uncovered ON neighbours; drops as algorithm C.
#include "algorithms/cuvant.hpp"
#include "algorithms/engine.hpp"
#include "algorithms/sites.hpp"

namespace brevot {

namespace {

#define SITE(var, num) BREVOT_SITE("CUVANT_D", var, num)
const detail::Sites kSites = [] {
  detail::Sites s;
  s.temp = SITE("temp", 1);
  s.cover_header = SITE("s", 2);
  s.cover_low = SITE("s", 3);
  s.cover_valid = SITE("s", 4);
  s.tie_start = SITE("pm", 5);
  s.tie_grow = SITE("pm", 6);
  s.shrink = SITE("c", 7);
  s.cover_prune = SITE("s", 8);
  return s;
}();
#undef SITE

}  // namespace

Block cuvant_d(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, false, detail::DropFirstOutside{});
}

}  // namespace brevot
