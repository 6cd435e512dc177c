// \brief The one place that lists the eight heuristics: menu, command line,
// library and benchmark all go through it.
#pragma once

#include <array>
#include <string_view>

#include "brevot/minimise.hpp"
#include "model/block.hpp"

namespace brevot {

/// A heuristic's entry: the function over blocks (ON+DC array, ON array ->
/// cover) and its names.
struct HeuristicEntry {
  Algorithm algorithm;
  std::string_view letter;  ///< "A"
  std::string_view module;  ///< "CUVANT_A"
  Block (*run)(Block a, Block b);
};

/// The heuristics in menu order: entry k - 1 is menu choice k.
const std::array<HeuristicEntry, 8>& heuristic_table();

/// The entry of a heuristic (Algorithm::a .. Algorithm::h).
const HeuristicEntry& heuristic_entry(Algorithm algorithm);

}  // namespace brevot
