// \brief All multi-output primes of a function given as cubes.
//
// A multi-output implicant is an input cube with a set of outputs such that
// the cube lies inside every one of those outputs; a prime is one that no
// other implicant contains (neither a larger input part nor more outputs).
// They are found by the recursive method: split on the most binate input
// (the primes of the two cofactors, and their pairwise intersections),
// and where every input is unate, split the outputs in two halves (the
// primes of each half, and pairwise unions of outputs over intersecting
// inputs), down to one output, whose unate cover's maximal cubes are its
// primes. Each level keeps the maximal cubes only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

/// Thrown when the primes or the work towards them outgrow the given bound.
struct TooLarge {};

/// Every multi-output prime of `f` (the union of its cubes, output by
/// output), each once, in a deterministic order. Throws `TooLarge` when more
/// than `most` cubes would be held in one step, or the steps of work (cube
/// comparisons) pass `most_work`; `runtime::Interrupted` at the deadline.
model::CubeSet multi_output_primes(const model::CubeSet& f, std::size_t most,
                                   const runtime::Deadline& deadline, std::uint64_t most_work = UINT64_MAX);

}  // namespace brevot::improve
