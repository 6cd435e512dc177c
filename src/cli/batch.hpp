// \brief The batch command line's work: input files read into functions, one
// run per output on a pool of threads, and the output formats.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"
#include "cli/command_line.hpp"

namespace brevot::batch {

/// Everything the command line asks for.
struct Options {
  std::vector<std::string> files;     ///< "-" is standard input
  std::string input_format = "auto";  ///< auto, dat or pla
  std::optional<unsigned> output;     ///< one output (0-based) instead of all
  unsigned jobs = 1;                  ///< threads running outputs
  std::string algorithm = "best";     ///< as parse_algorithm takes it
  bool separate = false;              ///< best and exact mode: each output of a PLA on its own
  bool stats = false;                 ///< the side-by-side table on standard error
  bool verify = false;                ///< check every cover minterm by minterm
  std::string format = "pla";         ///< pla, cubes, sop, json or result
  std::string output_file;            ///< empty: standard output
  double time_limit_seconds = 60.0;   ///< the whole run of best and exact mode
  bool kmap = false;                  ///< maps of the outputs on standard output after the cover
  std::string svg_file;               ///< empty: no SVG of the maps
  std::string pla_type = "f";         ///< the .type of written PLAs: f, fd, fr or fdr
  std::vector<std::string> compare;   ///< two PLAs to compare instead of minimising
};

/// One input file: a PLA, or a problem file seen as a PLA of one output.
struct Source {
  std::string name;
  bool is_pla = false;
  /// The PLA; for a problem file only its header (one output).
  Pla pla;
  /// A problem file's function, as read.
  std::optional<Problem> problem;
  /// A problem file's echo in the result format: its lists as typed.
  std::string echo;
  /// The outputs to run, in order.
  std::vector<unsigned> selected;

  /// The output's name: from `.ob`, otherwise "f" followed by its number.
  std::string output_name(unsigned k) const;
  /// How messages and headings name output `k`: "NAME", or "NAME output K"
  /// with the `.ob` name in parentheses when there is one.
  std::string label(unsigned k) const;
  /// Variable `v`'s name: from `.ilb` (PLA input n - 1 - v), otherwise "x" followed by `v`.
  std::string variable_name(unsigned v) const;
  /// Output `k` as a single-output problem.
  Problem function(unsigned k) const { return problem ? *problem : pla.problem(k); }
};

/// One output's run.
struct Outcome {
  const Source* source = nullptr;
  unsigned output = 0;
  std::optional<Result> result;  ///< empty when the run failed
  std::string error;             ///< why it failed
  std::optional<Verification> verification;
  double milliseconds = 0.0;  ///< wall time of the minimisation
  /// Empty when the heuristics (and the modes built on them) gave the cover;
  /// otherwise why the cube-level engine gave it instead.
  std::string cube_level;
  /// Best mode on a whole PLA: the output's own start came from the
  /// cube-level engine, the output having too many minterms for the
  /// heuristics to be quick.
  bool cube_start = false;
  /// Best and exact mode on a whole PLA: the rows of the shared cover, a
  /// lower bound on them, and whether the cover is proven to have the fewest.
  std::optional<std::size_t> rows;
  std::optional<std::size_t> row_bound;
  bool rows_proven = false;
  /// Best and exact mode on a whole PLA: the shared cover, of which the
  /// output's cover is its share; `result->cover` is then left empty (a
  /// large PLA's shares, all held, would take outputs x rows x inputs bytes).
  std::shared_ptr<const PlaCover> shared;
  /// Best mode on a whole PLA past the deadline, and exact mode: the output's
  /// own rows start the shared cover; built when the joint run needs them.
  bool own_rows = false;

  /// The output's cover: `result->cover`, or its share of `shared`. Only
  /// for an outcome with a result.
  Cover cover() const { return shared ? shared->output(output) : result->cover; }
  /// The output's function as the heuristics see it, built when asked for:
  /// held for every output of a large PLA at once, the functions would
  /// take outputs x rows x inputs bytes.
  Problem function() const { return source->function(output); }
};

/// Reads `text` (the whole content of `name`) as a PLA or a problem file:
/// `format` "pla" or "dat" forces one, "auto" looks at the content (a PLA
/// starts with '.' or '#', or has a line starting with ".i"). Throws `Error`.
Source read_source(const std::string& name, const std::string& text, const std::string& format);

/// How `run` works.
struct RunSettings {
  Minimiser minimiser = minimise;
  Algorithm algorithm = Algorithm::all;
  Params params;
  bool verify = false;       ///< check each cover
  bool lower_bound = false;  ///< compute a lower bound where the minimiser gave none
  /// Best and exact mode on a PLA of which every output is asked for: the
  /// outputs minimised together, rows shared between them.
  bool joint = true;
  unsigned jobs = 1;  ///< threads
  /// Called from the calling thread with (done, total) while the work goes on; may be empty.
  void (*progress)(std::size_t, std::size_t) = nullptr;
};

/// Runs every selected output of `sources`; the outcomes come in source
/// order, then output order, whatever the number of threads.
std::vector<Outcome> run(const std::vector<Source>& sources, const RunSettings& settings);

/// The requested output format of the outcomes that have a cover.
/// With `terminal`, names taken from the input have their control characters
/// shown escaped in every format (the text formats other than PLA always do).
std::string format(const std::string& format, const std::vector<Source>& sources,
                   const std::vector<Outcome>& outcomes, PlaType pla_type = PlaType::f,
                   bool terminal = false);

/// The `--stats` table: per output, one row per heuristic that ran.
std::string stats_table(const std::vector<Outcome>& outcomes);

}  // namespace brevot::batch
