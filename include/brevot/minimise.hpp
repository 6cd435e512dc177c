// \brief Minimisation: `minimise` runs one of the eight heuristics (or all of
// them, or the improving and exact modes) on a problem; `verify` checks a
// cover against its problem.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"

namespace brevot {

/// The eight greedy heuristics, in menu order, then the combined modes.
enum class Algorithm {
  a,
  b,
  c,
  d,
  e,
  f,
  g,
  h,
  all,    ///< the eight, keeping the cheapest cover (menu order breaks ties)
  best,   ///< the eight, each cover improved, keeping the cheapest
  exact,  ///< a minimum cover (within the time limit)
};

/// The eight heuristics in menu order: entry k - 1 is menu choice k.
std::span<const Algorithm> heuristics();
/// "A" to "H", "all", "best", "exact".
std::string_view name(Algorithm algorithm);
/// Parses a heuristic's letter "A".."H" (either case) or menu number
/// "1".."8", "all", "best", "exact".
std::optional<Algorithm> parse_algorithm(std::string_view text);

namespace runtime {
class Deadline;
}

struct Params {
  /// `best` and `exact`: seconds the call may take, counted from its start;
  /// then the best cover found so far is returned (not proven minimal). A
  /// value too large to count, or infinity, means no limit.
  double time_limit_seconds = 60.0;
  /// When not null, the point where the call ends instead of
  /// `time_limit_seconds`: the program's front ends share one deadline
  /// between the calls of a whole run. It must outlive the call.
  const runtime::Deadline* deadline = nullptr;
  /// `best` and `exact`: threads the call may use, the caller's included.
  /// The cover is the same whatever the number.
  unsigned threads = 1;
};

/// One heuristic's run inside `all`, `best` or `exact`.
struct HeuristicRun {
  Algorithm algorithm = Algorithm::a;
  /// The heuristic's own cover, as it gave it, and the time it took.
  Cost cost;
  double seconds = 0.0;
  /// `best` and `exact`: that cover once improved (as far as the time limit
  /// let it be), and the time the improvement took; empty in `all` mode.
  std::optional<Cost> improved;
  double improvement_seconds = 0.0;
};

struct Stats {
  double generation_seconds = 0.0;    ///< expanding the cube lists into minterms
  double minimisation_seconds = 0.0;  ///< the algorithm alone
  std::uint64_t memory_bytes = 0;     ///< largest growth of the working memory of the run
  std::uint32_t on_minterms = 0;
  std::uint32_t dc_minterms = 0;  ///< don't-care minterms that are not ON minterms
};

struct Result {
  Cover cover;
  /// The heuristic whose cover was kept (for `all` and `best`), or the one asked for.
  Algorithm algorithm = Algorithm::a;
  Stats stats;
  /// `all`, `best`, `exact`: every heuristic that ran, in menu order. In
  /// `best` and `exact` the cover is the cheapest of their improved covers
  /// (the first in menu order among equals), or exact mode's.
  std::vector<HeuristicRun> runs;
  /// A proven lower bound on the number of cubes of any cover, when computed.
  std::optional<std::size_t> lower_bound;
  /// True when the cover is proven to have the fewest cubes possible.
  bool proven_minimal = false;
  /// `best`, `exact`: the time limit ended the work before its end; the
  /// cover is the best one found by then.
  bool out_of_time = false;
};

/// Minimises `problem` with `algorithm`. Throws `Error` for a problem over
/// the limits (its texts are the dialogue's) and when memory runs out.
/// A problem with an all-X cube gives the one-cube cover of all X without
/// running an algorithm; a problem without ON minterms gives an empty cover.
Result minimise(const Problem& problem, Algorithm algorithm, const Params& params = {});

struct Verification {
  bool ok = true;
  /// When not ok: what is wrong, e.g. "ON minterm 0101 is not covered".
  std::string fault;
};

/// Checks ON <= cover <= ON + DC minterm by minterm.
Verification verify(const Problem& problem, const Cover& cover);

}  // namespace brevot

namespace brevot {

/// A proven lower bound on the number of cubes of every cover of `problem`
/// (for example the size of a set of ON minterms no two of which lie
/// together in one implicant).
std::size_t lower_bound(const Problem& problem);

}  // namespace brevot
