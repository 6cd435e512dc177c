// \brief The one place that lists the heuristics: the dialogue's menu and
// its range, the command line's names, the library's modes, the benchmark
// and the tests all iterate over `heuristic_table()`. A further heuristic is
// one line here (and its value in `Algorithm`).
#pragma once

#include <span>
#include <string_view>

#include "brevot/minimise.hpp"
#include "model/block.hpp"

namespace brevot {

/// A heuristic's entry: the function over blocks (ON+DC array, ON array ->
/// cover) and its names.
struct HeuristicEntry {
  Algorithm algorithm;
  std::string_view letter;  ///< "A": its name on the command line
  std::string_view module;  ///< "CUVANT_A": its name in the menu and in its messages
  Block (*run)(Block a, Block b);
};

/// The heuristics in menu order: entry k - 1 is menu choice k.
std::span<const HeuristicEntry> heuristic_table();

/// The entry of a heuristic (one of `heuristics()`).
const HeuristicEntry& heuristic_entry(Algorithm algorithm);

}  // namespace brevot
