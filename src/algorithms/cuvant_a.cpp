// \brief Algorithm A: spanning pass with deferral; the deferred minterms'
// cubes are pruned by dropping the first neighbour of largest weight.
#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"
#include "algorithms/spanning.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = [] {
  detail::Sites s = detail::make_sites(Algorithm::a, {.deferred_store = true});
  s.store_grow_cp_counts = true;
  return s;
}();

// The first neighbour of the largest weight.
struct DropFirstHeaviest {
  template <class E>
  std::size_t operator()(E&, const TrackedVector<std::uint16_t>& ties) const {
    return ties.front();
  }
};

}  // namespace

Block cuvant_a(Block a, Block b) {
  return detail::cover_by_spanning(std::move(a), std::move(b), kSites, DropFirstHeaviest{});
}

}  // namespace brevot
