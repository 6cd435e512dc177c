// \brief Problem files and PLA files, read from and written to streams, with
// thin wrappers over file names.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/pla.hpp"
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

/// Reads a binary-valued PLA as its manual page describes it (see `Pla`):
/// white space anywhere, rows going on over lines, '2', '4' and '3' as
/// synonyms of '-', '1' and '~', types f, r, fd, fr, dr and fdr, `.phase`,
/// `.p` only a hint, `.e` optional. `name` appears in messages ("NAME, line
/// N: ..."). Throws `Error` (kind input) for a malformed PLA, one past the
/// bounds (`kMaxPlaInputs`, `kMaxPlaOutputs`, `kMaxPlaKeywordLine`), ON and
/// OFF rows that overlap, and multiple-valued PLAs (`.mv`, `.kiss`,
/// `.symbolic`, ...). What it accepts with a remark is in `Pla::warnings`.
Pla read_pla(std::istream& in, const std::string& name);
/// The same from a file; "cannot open PATH: reason" (kind file) when it cannot be read.
Pla read_pla(const std::string& path);

/// Writes `cover` (the same `.i` and `.o` as `pla`) as a PLA with `pla`'s
/// names and phase: `.type f` has the cover's rows, `fd` also `pla.dc`, `fr`
/// also the OFF-set (`pla.off`, or the complement of the cover and DC),
/// `fdr` all three.
void write_pla(std::ostream& out, const Pla& pla, const PlaCover& cover, PlaType type = PlaType::f);
void write_pla(const std::string& path, const Pla& pla, const PlaCover& cover, PlaType type = PlaType::f);
/// One single-output cover per output, written as above: cubes with the
/// same input part across outputs are one row with several 1s.
void write_pla(std::ostream& out, const Pla& header, const std::vector<Cover>& covers,
               PlaType type = PlaType::f);

}  // namespace brevot
