// \brief The fast heuristics as a table of functions in menu order, for tests
// that run them beside the reference's table.
#pragma once

#include <vector>

#include "algorithms/cuvant.hpp"
#include "algorithms/registry.hpp"

namespace brevot::testing {

inline const std::vector<Heuristic>& fast_heuristics() {
  static const std::vector<Heuristic> table = [] {
    std::vector<Heuristic> t;
    for (const HeuristicEntry& entry : heuristic_table()) t.push_back(entry.run);
    return t;
  }();
  return table;
}

}  // namespace brevot::testing
