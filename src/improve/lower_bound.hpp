// \brief A set of ON minterms no two of which lie in one implicant: any
// cover needs a cube for each.
#pragma once

#include <cstdint>
#include <vector>

#include "improve/function.hpp"

namespace brevot::improve {

/// Indices of pairwise incompatible ON minterms of `f`, grown greedily from
/// the minterms with the fewest ON + DC neighbours.
template <int W>
std::vector<std::uint32_t> incompatible_minterms(const Function<W>& f);

}  // namespace brevot::improve
