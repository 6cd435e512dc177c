// \brief Between the public single-output cubes and packed cubes.
//
// A `brevot::Cube` is written variable n - 1 first, which is PLA input order:
// character j of its text is input j of the packed cube.
#pragma once

#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"
#include "model/cube_set.hpp"

namespace brevot::model {

/// Appends `c` (of `set.shape().inputs` positions) to `set`, feeding every
/// output; returns the new cube so that the caller may change its outputs.
/// Throws std::invalid_argument when the widths differ.
Word* add(CubeSet& set, const Cube& c);

/// The input part of a packed cube. Throws std::invalid_argument when an
/// input has no value (the cube is empty).
Cube to_cube(const Shape& s, const Word* c);

/// Cubes over `n` inputs as a set with one output.
CubeSet to_cube_set(unsigned n, const std::vector<Cube>& cubes);

/// The cubes of `f` that feed output `k`, as a single-output cover.
Cover to_cover(const CubeSet& f, unsigned k = 0);

/// A problem's ON and DC cubes as sets with one output.
struct ProblemSets {
  CubeSet on;
  CubeSet dc;
};
ProblemSets to_cube_sets(const Problem& p);

}  // namespace brevot::model
