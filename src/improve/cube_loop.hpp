// \brief Multi-output minimisation on cubes: the loop of expansion against
// the OFF-set, irredundant cover and reduction, with essential primes set
// aside and the last-gasp step, over covers whose rows feed several outputs.
#pragma once

#include <vector>

#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

/// A function given as cubes of one Shape: ON-set, don't-cares and OFF-set.
/// `off` is complement(on ∪ dc) (see `off_set`); left empty, the engine
/// computes it itself while it stays small, and otherwise checks every raise
/// against on ∪ dc (wide functions whose OFF-set would be huge).
struct FunctionSets {
  model::CubeSet on, dc, off;
};

struct LoopSettings {
  runtime::Deadline deadline;
  unsigned threads = 1;
};

/// A cover of `on` inside on ∪ dc, prime and irredundant, never worse than
/// `start` (rows, then literals). At the deadline: the best cover so far
/// (still correct). Deterministic: the same result for every `threads`.
/// `start` must be a cover of `on` inside on ∪ dc.
model::CubeSet minimise_cover(const FunctionSets& f, const model::CubeSet& start, const LoopSettings& s);

/// The loop run from each of `starts` (the ON-set alone when there is none),
/// and each distinct cover it gives taken on by the loop once more, which
/// first reduces the cubes in a fixed shuffled order and goes on while that
/// changes them at no cost (within a bound on the cubes reduced); the cover
/// with the fewest rows, then literals (the earliest start on a tie); where
/// super gasp (its search for primes bounded by a fixed count of steps)
/// lowers its cost, taken on once more with super gasp wherever last gasp
/// stops; of several outputs, then once more with expansion raising outputs
/// before inputs where it has to choose (`Space::outputs_first`), and where
/// that lowers the cost, super gasp once more.
/// Then, where the exact search over all primes fits a fixed budget of work
/// (`fewer_rows`), its cover when that has fewer rows, or fewer literals.
model::CubeSet best_cover(const FunctionSets& f, const std::vector<model::CubeSet>& starts,
                          const LoopSettings& s);

/// complement(on ∪ dc): per output, the minterms outside ON and DC.
model::CubeSet off_set(const model::CubeSet& on, const model::CubeSet& dc, const runtime::Deadline& d = {});

}  // namespace brevot::improve
