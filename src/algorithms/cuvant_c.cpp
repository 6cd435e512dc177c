// \brief Algorithm C: low-adjacency pass, then adjacency passes with a
// rising limit, each covering in array order the minterms of that adjacency.
#include <vector>

#include "algorithms/cuvant.hpp"
#include "algorithms/drop_rules.hpp"

namespace brevot {

namespace {

const detail::Sites kSites = detail::make_sites(Algorithm::c, {.tie_list = true});

}  // namespace

Block cuvant_c(Block a, Block b) {
  return detail::with_engine(std::move(a), std::move(b), kSites, [](auto& e) {
    e.low_adjacency_pass();
    // The pass with limit L takes the remaining minterms of adjacency L in
    // array order; adjacency never changes, so each pass is one bucket.
    TrackedVector<TrackedVector<std::uint32_t>> by_adjacency(256);
    for (std::uint32_t t : e.order()) {
      if (e.alive(t)) by_adjacency[e.adjacency(t)].push_back(t);
    }
    detail::DropFirstOutside rule;
    for (unsigned limit = 2; limit < 256 && e.mb() > 0; ++limit) {
      for (std::uint32_t t : by_adjacency[limit]) {
        if (e.alive(t)) e.cover_minterm(t, rule);
      }
    }
  });
}

}  // namespace brevot
