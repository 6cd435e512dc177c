// \brief Algorithm G: selection as algorithm F; a pruning step drops the
// tied neighbour with the fewest uncovered ON neighbours, among those
// outside the ON array if there are any, the last among equals.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/selection.hpp"

namespace brevot {

namespace {

const detail::Sites kSites =
    detail::make_sites(Algorithm::g, {.selection_list = true, .tie_list = true, .candidates = true});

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
