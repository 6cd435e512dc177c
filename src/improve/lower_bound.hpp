// \brief A set of ON minterms no two of which lie in one implicant: any
// cover needs a cube for each.
#pragma once

#include <cstdint>
#include <vector>

#include "improve/function.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

/// Indices of pairwise incompatible ON minterms of `f`, grown greedily from
/// the minterms with the fewest ON + DC neighbours; once `deadline` passes,
/// those chosen so far (any of them still give a bound).
template <int W>
std::vector<std::uint32_t> incompatible_minterms(const Function<W>& f,
                                                 const runtime::Deadline& deadline = {});

}  // namespace brevot::improve
