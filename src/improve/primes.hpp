// \brief All primes of a function given as a list of cubes (ON and DC).
#pragma once

#include <chrono>
#include <vector>

#include "improve/passes.hpp"

namespace brevot::improve {

/// Thrown when the deadline passes during a long computation.
struct OutOfTime {};

/// All primes of the union of `cubes` over `n` variables, by splitting on the
/// most binate variable: the primes of a unate list are its cubes not
/// contained in others; otherwise they are the maximal ones among the two
/// halves' primes with the variable fixed and the pairwise intersections
/// of the halves' primes. Throws `OutOfTime` after `deadline`.
template <int W>
CbList<W> all_primes(CbList<W> cubes, unsigned n, std::chrono::steady_clock::time_point deadline);

}  // namespace brevot::improve
