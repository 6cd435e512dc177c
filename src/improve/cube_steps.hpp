// \brief The steps of the cube-level minimisation loop, each in its own file:
// expand (cube_expand.cpp), irredundant (cube_irredundant.cpp), reduce
// (cube_reduce.cpp), essential primes (cube_essential.cpp), last gasp
// (cube_gasp.cpp) and make sparse (cube_sparse.cpp).
//
// A cover F is a CubeSet of one Shape; D the don't-care cubes, R the OFF-set
// (per output, the minterms outside ON and DC). Every step keeps F a cover
// of ON inside ON + DC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"
#include "runtime/parallel.hpp"

namespace brevot::improve::cube_steps {

/// Rows, then input literals.
struct Cost {
  std::size_t rows = 0;
  std::size_t literals = 0;
  auto operator<=>(const Cost&) const = default;
};
Cost cost_of(const model::CubeSet& f);

/// The cubes of `a`, then those of `b`, by columns: per input value the
/// cubes that allow it, per output the cubes that feed it. Finds the cubes
/// that may meet a given cube by word operations over the columns instead
/// of a look at every cube. Cubes may shrink after it is built (the answer
/// is then a superset), never grow.
class CubeIndex {
 public:
  CubeIndex(const model::CubeSet& a, const model::CubeSet& b);
  /// Sets `out` to bits over the cubes (a's, then b's) holding every cube
  /// that meets `c`; false when it holds none.
  bool meeting(const model::Word* c, std::vector<model::Word>& out) const;

 private:
  model::Shape shape_;
  std::size_t set_words_;
  std::vector<model::Word> columns_;  // part p's cubes at p * set_words_
};

/// Adds to `cof` the cofactor by `c` of every cube meeting `c` among those
/// of `a` (with `use_a[i]`, all when `use_a` is null, never cube `skip_a`)
/// and of `b`, found through `index` (a `CubeIndex` of `a` and `b`) when
/// given; true, at once, when one of them holds `c`.
bool gather_cofactors(const model::Word* c, const model::CubeSet& a, const std::vector<char>* use_a,
                      std::size_t skip_a, const model::CubeSet& b, const CubeIndex* index,
                      model::CubeSet& cof);

/// True when `c` lies in the cubes of `a` (those with `use_a[i]`, all when
/// `use_a` is null, never cube `skip_a`) and the cubes of `b`; `index`, when
/// given, is a `CubeIndex` of `a` and `b`. Throws `runtime::Interrupted`
/// once `d` has passed.
bool covered_by(const model::Word* c, const model::CubeSet& a, const std::vector<char>* use_a,
                std::size_t skip_a, const model::CubeSet& b, const runtime::Deadline& d,
                const CubeIndex* index = nullptr);

/// Whether `f` is a tautology, by a containment test this thread keeps
/// from one call to the next (its buffers allocated once).
bool is_tautology(const model::CubeSet& f, const runtime::Deadline& d);

/// 64 fixed pseudo-random points at a time tested against a set of cubes:
/// a quick way to show that a cube is not inside the set before a tautology.
class PointSampler {
 public:
  explicit PointSampler(const model::CubeSet& f);
  /// False when some sampled minterm of `c` (inputs `c` leaves free take
  /// the sample's values; each of `c`'s outputs in turn, up to four) lies in
  /// no cube of the set. True says nothing for sure.
  bool may_cover(const model::Word* c) const;
  /// `may_cover` of every region a single raise adds to `c` at once: for
  /// each input j that `c` fixes, its other value (`input_ok[j]`), and for
  /// each output k it does not feed, that output (`output_ok[k]`). The same
  /// samples and outputs as `may_cover` of each region; false is sure.
  void may_raise(const model::Word* c, std::vector<char>& input_ok, std::vector<char>& output_ok) const;

 private:
  /// The samples, over the inputs `c` leaves free, that `cube` holds.
  model::Word samples_in(const model::Word* cube, const model::Word* c) const;

  const model::CubeSet& f_;
  std::vector<std::vector<std::uint32_t>> by_output_;  // cubes feeding each output
  std::vector<model::Word> values_;                    // per input: its value in each of 64 samples
};

/// The OFF-set by columns: per part (bit of a cube), the set of OFF cubes
/// holding it, as bits over their indices; an input part counts only where
/// the cube fixes the input to that value. Lets expansion count the OFF
/// cubes a raise unblocks by word operations.
class OffColumns {
 public:
  explicit OffColumns(const model::CubeSet& off);
  std::size_t set_words;  ///< words of one set: (OFF cubes + 63) / 64
  const model::Word* column(std::size_t part) const { return bits_.data() + part * set_words; }
  /// The OFF cubes that feed some output.
  const model::Word* feeding() const { return feeding_.data(); }

 private:
  std::vector<model::Word> bits_;
  std::vector<model::Word> feeding_;
};

class EssentialPrimes;

/// Where a cube may grow: away from the OFF-set when it is known (`off`,
/// with its columns when given), otherwise inside ON + DC (`on_dc`, each
/// raise sampled, then checked by tautology).
struct Space {
  const model::CubeSet* off = nullptr;
  const model::CubeSet* on_dc = nullptr;
  const PointSampler* sampler = nullptr;
  const OffColumns* off_columns = nullptr;
  const CubeIndex* on_dc_index = nullptr;  ///< of `on_dc` (and no other cube), when given
  /// Against the OFF-set, where no whole cube of the cover can be taken in
  /// any more: every output that may be raised before any input (otherwise
  /// the part the fewest OFF cubes depend on first, outputs and inputs alike).
  bool outputs_first = false;
  /// Shared by the runs on this function, when given.
  EssentialPrimes* essentials = nullptr;
};

/// Grows `c` (an implicant) into a prime implicant, raising only bits set in
/// `allowed`: first to cover whole cubes of `targets` (the raise that covers
/// most of them first), then part by part (against the OFF-set: the part
/// blocking the fewest OFF cubes first). Returns false, leaving `c` as it
/// was, when `c` meets the OFF-set. `covered` (one per target, may be null)
/// is set for every target the prime contains. `held_counts`, when given,
/// holds per part (bit of a cube) how many targets hold it.
bool expand_cube(const model::Shape& s, model::Word* c, const model::Word* allowed, const Space& space,
                 const std::vector<const model::Word*>& targets, std::vector<char>* covered,
                 const runtime::Deadline& d, const std::uint32_t* held_counts = nullptr);

/// Every cube of `f` made prime, cubes inside an earlier prime dropped.
void expand(model::CubeSet& f, const Space& space, const runtime::Deadline& d);

/// Redundant cubes removed: the relatively essential ones stay, and among
/// the partially redundant ones a minimum cover (fewest cubes, then
/// literals) when the covering problem is small, a greedy one otherwise.
void irredundant(model::CubeSet& f, const model::CubeSet& dc, const runtime::Deadline& d, unsigned threads);

/// Each cube, in turn (the largest first, or the smallest; with `shuffle`
/// not 0, in a fixed pseudo-random order drawn from it), replaced by the
/// smallest cube holding what only it covers (dropped when that is nothing).
void reduce(model::CubeSet& f, const model::CubeSet& dc, const runtime::Deadline& d, bool largest_first,
            std::uint64_t shuffle = 0);

/// The smallest cube holding what of `f[i]` lies outside the other cubes of
/// `f` (those with `use[k]`) and `dc`, written to `out`; false when that is
/// nothing. `index`, when given, is a `CubeIndex` of `f` and `dc`.
bool reduced_cube(const model::CubeSet& f, const std::vector<char>& use, std::size_t i,
                  const model::CubeSet& dc, model::Word* out, const runtime::Deadline& d,
                  const CubeIndex* index = nullptr);

/// Which primes of one function are essential, as found so far. Whether a
/// prime is essential depends on the function alone (the cover it is found
/// in only has to be prime), so the runs of the loop on one function share
/// what each found. Safe to use from several threads.
class EssentialPrimes {
 public:
  /// 1 essential, 0 not, -1 not known yet.
  int find(const model::Shape& s, const model::Word* p) const;
  void add(const model::Shape& s, const model::Word* p, bool essential);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, bool> known_;
};

/// Removes from `f` (prime, irredundant) its essential primes and returns
/// them; `known`, when given, is asked first and told what is found.
model::CubeSet take_essentials(model::CubeSet& f, const model::CubeSet& dc, const runtime::Deadline& d,
                               unsigned threads, EssentialPrimes* known = nullptr);

/// Each cube reduced on its own, the reduced cubes expanded to cover others,
/// the new primes added and the cover made irredundant; returns true (and
/// replaces `f`) when that lowers the cost.
bool last_gasp(model::CubeSet& f, const model::CubeSet& dc, const Space& space, const runtime::Deadline& d,
               unsigned threads);

/// Each cube reduced on its own, and each reduced cube grown into the primes
/// it lies in (as many as a fixed bound on the search finds), all added at
/// once and the cover made irredundant; returns true (and replaces `f`) when
/// that lowers the cost. Needs the OFF-set (false without it). Throws
/// `runtime::Interrupted` once `d` has passed, `f` left as it was.
bool super_gasp(model::CubeSet& f, const model::CubeSet& dc, const Space& space, const runtime::Deadline& d,
                unsigned threads);

/// Output parts lowered where other cubes already cover them, then input
/// parts raised where that stays inside ON + DC.
void make_sparse(model::CubeSet& f, const model::CubeSet& dc, const Space& space, const runtime::Deadline& d);

/// The threads a step of `pieces` independent pieces asks the pool for:
/// below 16 pieces, starting threads costs more than the pieces take. Every
/// piece stores its result by index, so results do not depend on the count.
inline unsigned step_threads(std::size_t pieces, unsigned threads) { return pieces < 16 ? 1 : threads; }

}  // namespace brevot::improve::cube_steps
