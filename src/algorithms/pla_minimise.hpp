// \brief Minimisation of a PLA's outputs: each on its own (the single-output
// pipeline where it fits, the cube-level engine beyond), and all together.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brevot/minimise.hpp"
#include "brevot/pla.hpp"
#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot {

using Minimiser = Result (*)(const Problem&, Algorithm, const Params&);

/// Why the eight heuristics cannot take `p` (too many inputs or cubes), or
/// empty when they can try.
std::string past_heuristic_limits(const Problem& p);

/// The same for output `k` of `pla`; the output's function is built only
/// when the PLA's inputs alone do not decide it.
std::string past_heuristic_limits(const Pla& pla, unsigned k);

/// Output k's bound on cubes where its function fits the heuristics' limits
/// (their 255 inputs and 65,535 minterms); nothing beyond.
std::optional<std::size_t> output_lower_bound(const Pla& pla, unsigned k);

/// Output `k` of `pla` on its own: `minimiser` where the heuristics' limits
/// allow, the cube-level engine from the output's ON cubes otherwise.
PlaOutputResult minimise_output(const Pla& pla, unsigned k, Algorithm algorithm, const Params& params,
                                Minimiser minimiser = minimise);

/// Output `k`'s own cover as a start of best mode's joint run: the eight
/// heuristics' best (`all`) while the output is small, the cube-level engine
/// (`cube_start` set) once their minterm arrays would cost more than it.
PlaOutputResult joint_start(const Pla& pla, unsigned k, const Params& params, Minimiser minimiser = minimise);

/// The outputs' own ON rows, none lying in another, as `output_rows` has
/// them, for many outputs: which rows of the PLA lie in which is found once,
/// and an output none of whose rows lies in another is not sifted again.
class OwnRows {
 public:
  explicit OwnRows(const Pla& pla);
  /// Output `k`'s own ON rows.
  model::CubeSet operator()(unsigned k) const;

 private:
  const Pla& pla_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;  // row first lies in row second
  bool sift_all_ = true;                                    // too many rows or pairs to look up
};

/// Output `k`'s own ON rows as its cover: a start of the joint run when no
/// time is left for the heuristics.
PlaOutputResult output_rows(const Pla& pla, unsigned k);

/// Best mode on all outputs together: the cube-level engine started from
/// the merged per-output covers (`per_output[k]` covers output k) and from
/// the PLA's own rows; the cheapest cover (rows, then literals) is kept,
/// never worse than the merged covers. With `per_output` empty, from the
/// PLA's own rows alone. Sets `out_of_time` when the deadline
/// cut the work short.
PlaCover best_joint_cover(const Pla& pla, const std::vector<Cover>& per_output, const Params& params,
                          bool& out_of_time);

/// The same from the per-output covers already joined into rows of the PLA
/// (`join_outputs`).
PlaCover best_joint_cover(const Pla& pla, const PlaCover& joined, const Params& params, bool& out_of_time);

/// A shared cover of a whole PLA with what is proven about its rows.
struct JointCover {
  PlaCover cover;
  std::size_t lower_bound = 0;  ///< no cover of the PLA has fewer rows
  bool proven_minimal = false;  ///< `cover` has the fewest rows possible
  bool out_of_time = false;     ///< the deadline ended the search before the proof
};

/// Exact mode on all outputs together: the fewest rows, then the fewest
/// literals among covers of that many rows, searched from `start` (a cover
/// of `pla`, e.g. best mode's), which is kept when nothing better is found.
/// At the deadline, or when the primes outgrow what can be held, the best
/// cover found with the bound proved so far.
JointCover exact_joint_cover(const Pla& pla, const PlaCover& start, const runtime::Deadline& deadline);

/// Exact mode on a whole PLA within `params`' deadline (or time limit): the
/// engine's cover from the PLA's rows, then `exact_joint_cover` from it
/// within three quarters of the time; when that ends without a proof (time
/// or too many primes), best mode with the per-output heuristics' starts
/// (by `minimiser`) in what is left, the cheaper cover kept.
JointCover exact_joint(const Pla& pla, const Params& params, Minimiser minimiser = minimise);

/// A proven lower bound on the rows of any cover of `pla`, at most the rows
/// of `cover` (a cover of `pla`). Bounded work, cheap beside best mode;
/// 0 when the deadline passes first or the OFF-set is too large to work out.
std::size_t row_lower_bound(const Pla& pla, const PlaCover& cover, const runtime::Deadline& deadline);

}  // namespace brevot
