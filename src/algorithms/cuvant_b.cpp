// \brief Algorithm B: algorithm A, but a pruning step drops the first tied
// neighbour that is no longer in the ON array.
#include "algorithms/cuvant.hpp"
#include "algorithms/engine.hpp"
#include "algorithms/sites.hpp"

namespace brevot {

namespace {

#define SITE(var, num) BREVOT_SITE("CUVANT_B", var, num)
const detail::Sites kSites = [] {
  detail::Sites s;
  s.temp = SITE("temp", 1);
  s.cover_header = SITE("s", 2);
  s.cover_low = SITE("s", 3);
  s.cover_valid = SITE("s", 4);
  s.store_create[0] = SITE("ad", 5);
  s.store_create[1] = SITE("cp", 6);
  s.store_create[2] = SITE("mt", 7);
  s.store_create[3] = SITE("at", 8);
  s.store_create[4] = SITE("ca", 9);
  s.store_grow[0] = SITE("ad", 10);
  s.store_grow[1] = SITE("cp", 11);
  s.store_grow[2] = SITE("mt", 12);
  s.store_grow[3] = SITE("at", 13);
  s.store_grow[4] = SITE("ca", 14);
  s.cand_list_start = SITE("mp", 15);
  s.cand_list_grow = SITE("mp", 16);
  s.cand_copy = SITE("c", 17);
  s.cand_first_copy = SITE("c", 18);
  s.rebuilt_cube = SITE("d", 19);
  s.tie_start = SITE("pm", 20);
  s.tie_grow = SITE("pm", 21);
  s.shrink = SITE("c", 22);
  s.cover_prune = SITE("s", 23);
  return s;
}();
#undef SITE

}  // namespace

Block cuvant_b(Block a, Block b) {
  return detail::cover_by_spanning(std::move(a), std::move(b), kSites, detail::DropFirstOutside{});
}

}  // namespace brevot
