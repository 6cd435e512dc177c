// \brief Unate covering: choose the fewest columns (then the least weight)
// so that every row holds a chosen column.
#pragma once

#include <cstdint>
#include <vector>

namespace brevot::improve {

/// A covering matrix: the one matrix type of the exact modes and the
/// irredundant steps.
struct SetCover {
  std::uint32_t columns = 0;
  std::vector<std::uint32_t> weight;             ///< per column; breaks ties in the column count
  std::vector<std::vector<std::uint32_t>> rows;  ///< the columns of each row, ascending
};

struct SetCoverSolution {
  std::vector<std::uint32_t> chosen;  ///< ascending
  bool optimal = false;               ///< proven fewest columns, then least weight
};

/// A greedy cover followed by branch and bound over at most `node_limit`
/// nodes; optimal when the search ends within the limit. Every row must have
/// a column.
SetCoverSolution solve_set_cover(const SetCover& problem, std::uint64_t node_limit);

}  // namespace brevot::improve
