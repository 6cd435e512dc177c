// \brief Exact mode on a whole PLA: the fewest rows of a multi-output cover
// (then the fewest literals), and a proven lower bound on rows.
//
// The method: every multi-output prime of ON + DC; the covering problem of
// the ON-set's minterm/output pairs, held as pieces of ON cubes that no prime
// cuts (pieces with the same primes are one row); the matrix reduced by
// essential primes and dominance; the rest solved by the integer program
// solver, first for rows, then for literals among covers of that many rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "improve/cube_loop.hpp"
#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

struct ExactRows {
  model::CubeSet cover;
  std::size_t lower_bound = 0;  ///< proven: every cover of the function has at least this many rows
  bool proven_minimal = false;  ///< `cover` has the fewest rows possible
};

/// The minimum number of rows of a multi-output cover of `f` (ON covered,
/// inside ON + DC), then the fewest literals among those, within the
/// deadline. `upper` must be such a cover; it is the result when nothing
/// better is found. At the deadline, or when the primes or rows outgrow what
/// can be held: the best cover found, with a proven lower bound. `f.off` may
/// be left empty (it is then worked out).
ExactRows minimum_rows(const FunctionSets& f, const model::CubeSet& upper, const runtime::Deadline& d);

/// Bounds on the work of `fewer_rows`. Past any of them the search gives
/// up, so its outcome depends on the function alone, never on the time.
struct RowSearchLimits {
  std::size_t primes = 3000;           ///< multi-output primes (cubes held in one step of their search)
  std::uint64_t prime_work = 5000000;  ///< steps of the primes' search (cube comparisons)
  std::size_t pieces = 100000;         ///< pieces of the ON-set split to build the covering rows
  std::size_t core_entries = 10000;    ///< entries of the covering matrix left after its reductions
  int nodes = 20;                      ///< branch-and-bound nodes of each integer program
};

/// `cover` (a cover of `f`), or a cover of fewer rows, or of as many rows and
/// fewer literals, that the exact search finds within `limits` (the same
/// search as `minimum_rows`). At the deadline: the best of the two so far.
model::CubeSet fewer_rows(const FunctionSets& f, const model::CubeSet& cover, const RowSearchLimits& limits,
                          const runtime::Deadline& d);

/// A proven lower bound on the rows of any cover of `f`: ON minterm/output
/// pairs that pairwise no implicant covers, found greedily at cube level
/// (pairs a DC cube holds are left out). Never above `cover`'s rows (a cover
/// of `f`). The work is bounded, so the bound depends on `f` alone unless the
/// deadline comes first: then it is what was found by then. 0 when the
/// OFF-set is not given and too large to work out.
std::size_t row_lower_bound(const FunctionSets& f, const model::CubeSet& cover, const runtime::Deadline& d);

}  // namespace brevot::improve
