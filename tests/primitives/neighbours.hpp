// \brief Neighbour queries: the distance-1 neighbours of a minterm in an array.
//
// All three queries flip each variable of the minterm in turn, variable 0
// first, and look the flipped term up with `exist`, so each of them samples
// the free-memory low-water mark once per lookup. A neighbour of a minterm is
// a term that differs from it in exactly one variable.
#pragma once

#include <cstdint>

#include "model/block.hpp"

namespace brevot {

/// \brief Membership test: 0 when one of terms 0 to m - 1 of `a` equals `b`,
/// 0xFF when none does (a plain scan). Lowers `mem2` on every call.
std::uint8_t exist(const std::uint8_t* b, const Block& a, std::uint32_t m);

/// \brief Number of variables i for which `temp` with variable i flipped is
/// among the header count of terms of the minterm array `a`.
///
/// Whether `temp` itself is in `a` does not matter. One allocation point
/// (the scratch term).
std::uint8_t adjacency(const std::uint8_t* temp, const Block& a);

/// \brief The neighbours of `temp` in the minterm array `a`, as a new
/// neighbour list, stopping early once more than `limit` are found.
///
/// Header: n, k, 0, nspm; term 0 is `temp`, then the neighbours in increasing
/// order of the flipped variable. With A neighbours in `a`: A <= `limit` gives
/// k = A and all A neighbours; A > `limit` gives k = `limit` + 1 with only
/// the first `limit` neighbours stored (callers then read byte 1 alone).
/// Allocation points: the list, the scratch term, then one per neighbour
/// stored (the list grown by one term).
Block adjacent(const std::uint8_t* temp, const Block& a, std::uint8_t limit);

/// \brief Number of variables i for which `mi` with variable i flipped is
/// one of the 2^x terms of the cube minterm set `e` (x = its header byte 1)
/// and is not among the header count of terms of `a`.
///
/// `a` is looked at only for flipped terms inside `e`. One allocation point
/// (the scratch term).
std::uint8_t adj_of_mi(const std::uint8_t* mi, const Block& e, const Block& a);

}  // namespace brevot
