// \brief Algorithm D: after the low-adjacency pass, always the first minterm
// with the fewest uncovered ON neighbours; drops as algorithm C.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/selection.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = detail::make_sites(Algorithm::d, {.tie_list = true});

}  // namespace

Block cuvant_d(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, false, detail::DropFirstOutside{});
}

}  // namespace brevot
