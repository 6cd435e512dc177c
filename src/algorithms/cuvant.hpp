// \brief The eight minimisation heuristics.
//
// Each takes the ON+DC array `a` and the ON array `b` (minterm arrays of the
// same n; every term of `b` is a term of `a`), consumes both, and returns the
// cover: a cube array (header n, cube count, byte 3 = 0), cubes in the order
// they were accepted, each stored with variable 0 first.
#pragma once

#include "model/block.hpp"

namespace brevot {

Block cuvant_a(Block a, Block b);
Block cuvant_b(Block a, Block b);
Block cuvant_c(Block a, Block b);
Block cuvant_d(Block a, Block b);
Block cuvant_e(Block a, Block b);
Block cuvant_f(Block a, Block b);
Block cuvant_g(Block a, Block b);
Block cuvant_h(Block a, Block b);

using Heuristic = Block (*)(Block, Block);

}  // namespace brevot
