// \brief Algorithm B: algorithm A, but a pruning step drops the first tied
// neighbour that is no longer in the ON array.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/spanning.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = detail::make_sites(Algorithm::b, {.deferred_store = true, .tie_list = true});

}  // namespace

Block cuvant_b(Block a, Block b) {
  return detail::cover_by_spanning(std::move(a), std::move(b), kSites, detail::DropFirstOutside{});
}

}  // namespace brevot
