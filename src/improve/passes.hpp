// \brief The passes that make a cover smaller, one file each under passes/:
// expand every cube to a prime, keep an irredundant subset, reduce every
// cube to what it alone must cover, and the last-gasp round that joins
// pairs of reduced cubes into one prime; `Improver` composes them.
#pragma once

#include "improve/passes/expand.hpp"
#include "improve/passes/improver.hpp"
#include "improve/passes/irredundant.hpp"
#include "improve/passes/last_gasp.hpp"
#include "improve/passes/reduce.hpp"
