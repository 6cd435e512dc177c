// \brief Algorithm E: selection as algorithm D; a pruning step drops, among
// the tied neighbours outside the ON array, the one with the fewest
// uncovered ON neighbours.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/selection.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = detail::make_sites(Algorithm::e, {.tie_list = true, .candidates = true});

}  // namespace

Block cuvant_e(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, false,
                                    detail::DropLeastAdjacentCandidate{});
}

}  // namespace brevot
