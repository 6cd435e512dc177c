// \brief Reference transcription of the eight heuristics.
//
// A plain, step-by-step version of cuvant_a to cuvant_h over byte blocks with
// linear scans and nothing cached, written apart from src/primitives and
// src/algorithms so that the differential tests and the benchmark can hold
// the fast implementation against it. Slow by design: use it on small
// problems.
//
// Each function has the contract of its counterpart in src/algorithms: it
// takes the ON+DC array `a` and the ON array `b` and returns the cover (header
// n, cube count, byte 3 = 0; cubes in the order they were accepted, variable 0
// first).
#pragma once

#include "algorithms/cuvant.hpp"
#include "model/block.hpp"

namespace brevot::reference {

Block cuvant_a(Block a, Block b);
Block cuvant_b(Block a, Block b);
Block cuvant_c(Block a, Block b);
Block cuvant_d(Block a, Block b);
Block cuvant_e(Block a, Block b);
Block cuvant_f(Block a, Block b);
Block cuvant_g(Block a, Block b);
Block cuvant_h(Block a, Block b);

/// The reference heuristics in menu order, like the registry of the fast ones.
inline constexpr Heuristic kReferenceHeuristics[8] = {cuvant_a, cuvant_b, cuvant_c, cuvant_d,
                                                      cuvant_e, cuvant_f, cuvant_g, cuvant_h};

}  // namespace brevot::reference
