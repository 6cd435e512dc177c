// \brief Multi-output functions as PLAs: `PlaCover`, a list of PLA rows, and
// `Pla`, a PLA as read (its header and its function as ON, DC and OFF covers).
//
// Design: a `PlaCover` is a value type with a text round trip (`add` takes a
// row as written in a PLA, `row` and `text` give it back). Behind it the rows
// are held as the library's packed multi-output cubes (two bits per input,
// one per output), so the cube-level operations (verification, comparison,
// minimisation of all outputs together) work on them in place; no header of
// the library's internals is needed to use it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/minimise.hpp"
#include "brevot/problem.hpp"

namespace brevot {

/// The largest `.i` of a PLA.
inline constexpr unsigned kMaxPlaInputs = 4096;
/// The largest `.o` of a PLA.
inline constexpr unsigned kMaxPlaOutputs = 4096;
/// The longest keyword or title line of a PLA, in bytes (a row may be as long as its
/// `.i` and `.o` allow, over as many lines as it likes).
inline constexpr std::size_t kMaxPlaKeywordLine = std::size_t{1} << 20;
/// The most cubes a set found by complement may hold: the ON-set of `.type r`
/// and `dr`, the don't cares `.type fr` and `fdr` leave, the sets `.phase`
/// trades, and the OFF-set written as `.type fr` or `fdr`. A complement can
/// need exponentially many cubes (that of x0 x1 + x2 x3 + ... needs 2^(n/2)),
/// so it is stopped here instead of growing without end.
inline constexpr std::size_t kMaxPlaComplementCubes = 100000;

namespace detail {
struct PlaCoverAccess;
}

/// Rows of a PLA over `inputs()` inputs and `outputs()` outputs. A row is
/// written as in a PLA: its input part (per input '0', '1' or '-', input 0
/// leftmost), a blank, and its output part (per output '1' when the row is
/// part of that output's cover, '0' otherwise). Output k of the cover is the
/// union of the rows with a 1 in place k.
class PlaCover {
 public:
  PlaCover();
  PlaCover(unsigned inputs, unsigned outputs);
  PlaCover(const PlaCover& other);
  PlaCover(PlaCover&& other) noexcept;
  PlaCover& operator=(const PlaCover& other);
  PlaCover& operator=(PlaCover&& other) noexcept;
  ~PlaCover();

  unsigned inputs() const;
  unsigned outputs() const;
  /// The number of rows.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  /// Input literals summed over the rows.
  std::size_t literals() const;

  /// Row `i` as written in a PLA, e.g. "1-0 01".
  std::string row(std::size_t i) const;
  /// Appends a row written as in a PLA ('2' and '4' read as '-' and '1' in
  /// the input part, '4' as '1' in the output part); blanks between or
  /// inside the parts are ignored. Throws `Error` (kind usage) for a row of
  /// another width or another character.
  void add(std::string_view row);
  /// Every row, one a line.
  std::string text() const;

  /// Output `k` alone as a single-output cover (variable n - 1 is input 0).
  Cover output(unsigned k) const;
  /// The outputs `ks` only, in that order, as a cover of `ks.size()` outputs
  /// (rows that feed none of them are dropped).
  PlaCover select_outputs(const std::vector<unsigned>& ks) const;

  bool operator==(const PlaCover& other) const;

 private:
  friend struct detail::PlaCoverAccess;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// One single-output cover per output (variable n - 1 is input 0) as the
/// rows of one PLA: in order of first appearance, output by output, cubes
/// with the same input part one row feeding all their outputs. Throws
/// `Error` (kind usage) for a cube not `inputs` wide.
PlaCover join_outputs(unsigned inputs, const std::vector<Cover>& covers);

/// The `.type` of a written PLA: which of ON, DC and OFF it holds as rows.
enum class PlaType { f, fd, fr, fdr };

/// A binary-valued PLA as read: its header and its function.
///
/// The function of output k: the ON-set `on` (minus `dc`: a minterm both ON
/// and DC is a don't care), the don't-care set `dc`, and the OFF-set, which
/// is everything outside `on` and `dc`. Whatever the `.type`, the reader
/// fills `on` and `dc` that way: with an OFF-set given (types r, fr, dr,
/// fdr) the minterms outside ON, DC and OFF are don't cares, and for types r
/// and dr the ON-set is what neither OFF nor DC holds. `off`, when not
/// empty, is that OFF-set as cubes (the rows of an OFF-set the PLA gives, or
/// one the reader had to compute); empty, it is to be computed as the
/// complement of `on` and `dc`.
struct Pla {
  /// Where the PLA came from; messages and the per-output problems' names use it.
  std::string name;
  unsigned inputs = 0;
  unsigned outputs = 0;
  /// `.ilb` and `.ob`: empty when the PLA has none, otherwise one name per
  /// input (output); names a short list left out are filled in as the
  /// command line names them (x{n-1-j} for input j, f{k} for output k).
  std::vector<std::string> input_names;
  std::vector<std::string> output_names;
  /// The `.type` as given: f, r, fd, fr, dr or fdr.
  std::string type = "fd";
  /// `.phase`: empty, or one '0' or '1' per output. An output of phase 0
  /// had its complement taken when read: `on` holds the OFF-set of its
  /// rows, so its cover is the cover of the complement, and a written PLA
  /// repeats the phase in a `#.phase` comment line.
  std::string phase;
  PlaCover on, dc, off;
  /// What the reader accepted with a remark ("NAME, line N: ..."): a `.p`
  /// that disagrees with the rows, a wrong number of names. The library
  /// prints nothing; front ends show these.
  std::vector<std::string> warnings;

  /// Output `k` as a single-output problem for `minimise` (ON cubes that
  /// meet DC cut down to pieces that avoid it). Never refuses: an output past
  /// the eight heuristics' limits (more than 255 inputs or 65535 minterms)
  /// gives a problem that `minimise` refuses with `Error::Kind::limit`.
  Problem problem(unsigned k) const;
};

/// One output of a PLA minimised on its own.
struct PlaOutputResult {
  Result result;
  /// Empty when the single-output pipeline (the eight heuristics and the
  /// modes built on them) gave the cover; otherwise why the output is past
  /// its limits, and the cube-level engine gave the cover.
  std::string cube_level;
  /// Best mode on a whole PLA: the output has too many minterms for the
  /// eight heuristics to be a quick start, so the cube-level engine gave its
  /// own cover (`cube_level` empty unless it is also past their limits).
  bool cube_start = false;
};

/// A whole PLA minimised.
struct PlaResult {
  /// The shared cover: a row feeds every output it has a 1 for.
  PlaCover cover;
  /// Per output, its own minimisation (for `best`, one of the starts of the
  /// joint run: the eight heuristics' best cover, or the cube-level engine's
  /// for an output with many minterms; for `exact`, the output's share of
  /// `cover`).
  std::vector<PlaOutputResult> outputs;
  /// A proven lower bound on the rows of any cover.
  std::optional<std::size_t> lower_bound;
  /// `cover` has the fewest rows possible (its rows meet `lower_bound`).
  bool proven_minimal = false;
  /// The time limit ended the work before its end: `cover` is the best found by then.
  bool out_of_time = false;
};

/// Minimises every output of `pla`, none refused for its size, within one
/// time limit for the whole call (`params.deadline`, else
/// `params.time_limit_seconds`). `best`: all outputs together by the
/// cube-level engine, so that rows are shared (fewest rows, then literals),
/// started from the merged per-output covers and the PLA's own rows.
/// `exact`: from the engine's cover, the fewest rows possible (then the
/// fewest literals among those), proven; at the time limit the best cover
/// found with a proven `lower_bound`, not `proven_minimal`. Other
/// algorithms: each output on its own, cubes with the same input part merged
/// into one row.
PlaResult minimise(const Pla& pla, Algorithm algorithm, const Params& params = {});

/// Where a cover and a function part: the first output where they differ
/// and a cube (an input part) where they do.
struct PlaCheck {
  bool ok = true;
  unsigned output = 0;
  std::string cube;
  /// What is wrong, e.g. "the ON-set's minterms in 1-0 are not covered".
  std::string fault;
};

/// Checks ON <= cover <= ON + DC for every output of `pla` (a minterm both ON
/// and DC is a don't care) by containment of cubes: no minterm is listed,
/// so any number of inputs works.
PlaCheck verify(const Pla& pla, const PlaCover& cover);

/// Whether `b` realises `a`: output by output (matched by `.ob` names when
/// both have them, by place otherwise), the ON rows of `b` cover the ON-set
/// of `a` and stay inside its ON + DC.
PlaCheck compare(const Pla& a, const Pla& b);

}  // namespace brevot
