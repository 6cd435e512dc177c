// \brief Removal of covered minterms from the ON array, with the position of
// the caller's scan kept in step.
//
// `reduce(c, b, pos)` deletes from the minterm array `b` every term of the set
// `c` that `b` still holds, in the order of `c`, closing the gaps and keeping
// the order of the remaining terms. The set is read in the last-index
// convention: header bytes 1-2 are the index of its last term (a neighbour
// list, or a cube minterm set whose bytes 1-2 the caller set to 2^x - 1).
//
// The position follows each removal of term j (its index at that moment):
// if j < pos, pos falls by one; then, if j = pos, the removal hit the tracked
// place. The adjusted position is pos - 1 after such a hit, pos otherwise.
// For a scanning caller whose processed term is in the set, that is the
// number of terms before it that remain, minus one: the scan goes on at the
// adjusted position plus 1 and neither skips nor revisits a term.
//
// Terms are compared byte for byte; `reduce` makes no membership test and
// does not sample the free-memory low-water mark. Each removal is an
// allocation point (the array shrunk by one term).
#pragma once

#include <cstdint>

#include "model/block.hpp"

namespace brevot {

/// The array after a removal and the caller's adjusted scan position.
struct Reduced {
  Block b;
  std::int32_t pos;
};

/// \brief Removes from `b` the terms of the set `c` and adjusts `pos`.
///
/// `b` is taken over and handed back in the result (header bytes 0 and 3
/// unchanged, count lowered by the number of removals); `c` is not changed.
/// A set term that `b` does not hold is skipped; one that occurs twice in the
/// set is removed once.
Reduced reduce(const Block& c, Block b, std::int32_t pos);

namespace detail {
/// The same, searching `b` linearly for each set term (any `b`).
Reduced reduce_by_search(const Block& c, Block b, std::int32_t pos);
/// The same, finding each set term through an index of `b`'s terms; falls
/// back to the search when `b` holds a term twice.
Reduced reduce_by_index(const Block& c, Block b, std::int32_t pos);
}  // namespace detail

}  // namespace brevot
