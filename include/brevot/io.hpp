// \brief Problem files and PLA files, read from and written to streams, with
// thin wrappers over file names.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"

namespace brevot {

/// Reads a problem file (number of variables, ON count, ON cubes, DC count,
/// DC cubes; one item per line). `name` appears in messages. Throws `Error`
/// with the dialogue's texts for a malformed file or one over the limits.
/// Reading stops at the first all-X cube, as the dialogue's reader does.
Problem read_problem_file(std::istream& in, const std::string& name);
Problem read_problem_file(const std::string& path);

/// Writes `problem` in the problem file layout.
void write_problem_file(std::ostream& out, const Problem& problem);

/// A PLA of one or more outputs (the field's interchange format).
struct Pla {
  unsigned inputs = 0;
  unsigned outputs = 0;
  std::vector<std::string> input_names;   ///< `.ilb`, or empty
  std::vector<std::string> output_names;  ///< `.ob`, or empty
  std::string type = "fd";                ///< f, fd, fr or fdr
  /// One single-output problem per output, in output order (ON and DC of
  /// that output; a minterm that the PLA makes both ON and DC is a don't
  /// care, as PLA semantics have it; with types fr and fdr every minterm
  /// neither ON nor OFF is a don't care too). ON cubes that avoid the DC
  /// set are kept as written, in order. An output past the limits of
  /// `minimise` (more than 255 inputs; an ON cube or the computed don't
  /// cares over 65535 minterms) is left partly worked out: enough for
  /// `minimise` to refuse it.
  std::vector<Problem> functions;
};

/// Reads a PLA; `name` appears in messages ("NAME, line N: ..."). Throws
/// `Error` (kind input) for a malformed or unsupported PLA.
Pla read_pla(std::istream& in, const std::string& name);

/// One cover per output, written as a PLA (`.type f`): cubes with the same
/// input part across outputs are written once with several 1s.
void write_pla(std::ostream& out, const Pla& header, const std::vector<Cover>& covers);

}  // namespace brevot
