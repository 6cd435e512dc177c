// \brief The library's one pipeline: a problem read into minterm arrays, then
// a cover and its statistics. `minimise` and the dialogue both run through
// `run`; they differ only in how the problem is read (a `Problem` value, or
// the text of a problem file).
#pragma once

#include <functional>

#include "brevot/minimise.hpp"
#include "io/readf.hpp"

namespace brevot {

/// One run of the pipeline.
struct Run {
  Result result;
  /// Not `none` when a cube of all X settled the cover without an algorithm.
  Minterms::AllX all_x = Minterms::AllX::none;
};

/// Calls `read` for the minterm arrays (its time is the generation time, and
/// the memory figure counts from before it), then settles the cover of an
/// all-X cube or runs `algorithm` on the arrays. `problem` is the function as
/// a value, which `best` and `exact` improve at cube level; the heuristics
/// and `all` need none (null). A settled cover takes no minimisation time.
Run run(Algorithm algorithm, const std::function<Minterms()>& read, const Params& params = {},
        const Problem* problem = nullptr);

}  // namespace brevot
