// \brief Cube operations the minimisation engine needs beside the algebra:
// cofactors of selected cubes, the smallest cube holding a complement, and
// the sharp of two cubes as disjoint pieces.
#pragma once

#include <cstddef>
#include <vector>

#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot::model {

/// The low bit of every input field of input word `i` (fields of real inputs only).
inline Word input_low_bits(const Shape& s, unsigned i) { return s.full(i) & 0x5555555555555555ull; }

/// Input fields of input word `i` of `x` that hold no value, as their low bits.
inline Word empty_fields(const Shape& s, unsigned i, Word x) {
  return input_low_bits(s, i) & ~(x | (x >> 1));
}

/// True when every word of `c` equals the universe's.
bool is_universe(const Shape& s, const Word* c);

/// A quick test before a tautology: false when one of 64 fixed
/// pseudo-random input points, for one of the (up to four) outputs the
/// fewest cubes feed, lies in no cube of `f`. True says nothing for sure.
bool may_be_tautology(const CubeSet& f);

/// Input j's value in each of 64 sample points (j + 4096 r for the r-th 64).
Word sample_values(unsigned j);

/// Appends to `out` the cofactor of `q` by `c` (`q` made free where `c` fixes an
/// input, and set in every output outside `c`) when `q` meets `c`; returns
/// whether it did.
bool add_cofactor(const Shape& s, const Word* q, const Word* c, CubeSet& out);

/// The smallest cube holding the complement of `f` (per output, the minterms
/// where that output of `f` is 0). Returns false when the complement is empty
/// (`f` is a tautology); otherwise writes the cube to `out`. `seed`, when
/// given, is a cube known to lie inside the answer (it lets whole branches
/// be skipped). Checks `deadline`.
bool complement_supercube(const CubeSet& f, Word* out, const runtime::Deadline& deadline = {},
                          const Word* seed = nullptr);

/// The smallest cube holding the minterms of the complement of `f` found
/// among 256 fixed pseudo-random input points, for the outputs set in
/// `outputs` (a cube whose output part is read); the outputs outside
/// `outputs` are set in it. False when no such minterm was found.
bool sampled_complement_supercube(const CubeSet& f, const Word* outputs, Word* out);

/// The complement of `f` (as `complement` in the algebra), or false when it
/// would hold more than `max_cubes` cubes at some step: a bound on work
/// that does not depend on time. Checks `deadline`.
bool bounded_complement(const CubeSet& f, std::size_t max_cubes, CubeSet& out,
                        const runtime::Deadline& deadline = {});

/// Appends to `out` the minterms of `a` outside `b` as pairwise disjoint
/// cubes (at most one per input, plus one for the outputs); `a` itself when
/// they do not meet.
void sharp_disjoint(const Shape& s, const Word* a, const Word* b, CubeSet& out);

}  // namespace brevot::model
