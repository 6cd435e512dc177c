// \brief Algorithm F: algorithm E whose selection breaks ties between
// minterms of equally few uncovered ON neighbours by their neighbours in the
// ON+DC array, the fewest first.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/engine.hpp"
#include "algorithms/sites.hpp"

namespace brevot {

namespace {

#define SITE(var, num) BREVOT_SITE("CUVANT_F", var, num)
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

}  // namespace

Block cuvant_f(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, true,
                                    detail::DropLeastAdjacentCandidate{});
}

}  // namespace brevot
