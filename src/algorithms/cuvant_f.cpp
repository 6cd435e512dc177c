// \brief Algorithm F: algorithm E whose selection breaks ties between
// minterms of equally few uncovered ON neighbours by their neighbours in the
// ON+DC array, the fewest first.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/selection.hpp"

namespace brevot {

namespace {

const detail::Sites kSites =
    detail::make_sites(Algorithm::f, {.selection_list = true, .tie_list = true, .candidates = true});

}  // namespace

Block cuvant_f(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, true,
                                    detail::DropLeastAdjacentCandidate{});
}

}  // namespace brevot
