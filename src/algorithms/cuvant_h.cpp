// \brief Algorithm H: selection as algorithm F; among the least-adjacent
// drop candidates a pruning step tries each and drops the one whose removal
// keeps the most uncovered ON minterms in the cube, the last among equals.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/selection.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = detail::make_sites(
    Algorithm::h, {.selection_list = true, .tie_list = true, .candidates = true, .trials = true});

struct DropByTrialCubes {
  TrackedVector<std::uint16_t> candidates;
  TrackedVector<std::uint16_t> least;
  template <class E>
  std::size_t operator()(E& e, const TrackedVector<std::uint16_t>& ties) {
    detail::drop_candidates(e, ties, candidates);
    if (candidates.empty()) return detail::fewest_on_neighbours(e, ties, false);
    // The candidates with the fewest uncovered ON neighbours.
    detail::at_point(e.sites().least);
    least.clear();
    std::uint32_t fewest = 0;
    for (std::uint16_t j : candidates) {
      const std::uint32_t c = e.on_adjacency(e.kept()[j].term);
      if (least.empty() || c < fewest) {
        least.clear();
        fewest = c;
      }
      if (c == fewest) least.push_back(j);
    }
    if (least.size() == 1) return least.front();
    // Trial cubes: the count is exact, whatever its size.
    detail::at_point(e.sites().trial);
    std::uint64_t most = 0;
    std::size_t pos = least.front();
    for (std::uint16_t j : least) {
      const std::uint64_t kept = e.on_minterms_without(j);
      if (kept >= most) {
        most = kept;
        pos = j;
      }
    }
    return pos;
  }
};

}  // namespace

Block cuvant_h(Block a, Block b) {
  return detail::cover_by_selection(std::move(a), std::move(b), kSites, true, DropByTrialCubes{});
}

}  // namespace brevot
