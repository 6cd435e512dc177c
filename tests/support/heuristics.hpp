// \brief The fast heuristics as a table of functions in menu order, for tests
// that run them beside the reference's table.
#pragma once

#include <array>

#include "algorithms/cuvant.hpp"
#include "algorithms/registry.hpp"

namespace brevot::testing {

inline const std::array<Heuristic, 8>& fast_heuristics() {
  static const std::array<Heuristic, 8> table = [] {
    std::array<Heuristic, 8> t{};
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = heuristic_table()[k].run;
    return t;
  }();
  return table;
}

}  // namespace brevot::testing
