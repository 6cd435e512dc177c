// \brief Random problems for differential tests and benchmarks.
//
// A problem is generated as problem file text (number of variables, ON count
// and cubes, DC count and cubes) and read back through `readf` exactly as the
// driver reads it, so the arrays carry the reader's term order.
//
// The cubes of one problem are drawn around one or two random base terms:
// variables outside a small set of active ones keep the base values, so even
// problems of many variables have neighbouring minterms. Cubes are single
// minterms or have a few X positions; the DC list may repeat or overlap ON
// cubes. A star problem adds a minterm with many neighbours, so that spanned
// cubes of 16, 20 or 32 and more X positions occur.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/block.hpp"

namespace brevot::reference {

/// The knobs of one random problem.
struct ProblemShape {
  unsigned n = 4;           ///< number of variables, 1 to 255
  unsigned active = 4;      ///< variables that vary between cubes (at most n)
  unsigned clusters = 1;    ///< base terms the cubes are drawn around (1 or 2)
  unsigned on_cubes = 4;    ///< cube lines of the ON list
  unsigned dc_cubes = 0;    ///< cube lines of the DC list
  double x_rate = 0.0;      ///< chance that an active variable of a cube is X
  unsigned max_x = 0;       ///< at most this many X positions per cube
  double dc_from_on = 0.0;  ///< chance that a DC cube is a variant of an ON cube
  unsigned star = 0;        ///< neighbours of a star centre (0: no star)
};

/// A problem as cube lists in text order (variable n - 1 first).
struct Problem {
  unsigned n = 0;
  std::vector<std::string> on;
  std::vector<std::string> dc;

  /// The problem file text.
  std::string text() const;
};

/// The two arrays handed to a heuristic.
struct ProblemArrays {
  Block ondc;  ///< ON+DC array, after the DC pass
  Block on;    ///< ON array, the copy of the array after the ON pass
};

/// Draws a shape: n from 1 to 16 most of the time and up to 64 otherwise,
/// dense and sparse, with and without don't-cares, now and then a star.
/// `max_minterms` roughly bounds the number of ON minterms.
ProblemShape random_shape(std::mt19937_64& rng, unsigned max_minterms = 600);

/// Draws a problem of the given shape.
Problem random_problem(std::mt19937_64& rng, const ProblemShape& shape);

/// Reads problem file text as the driver does: the ON pass, a copy of its
/// array (header and counted terms) as the ON array, then the DC pass.
/// Returns nothing when either pass returns a cube array (header byte 3 = 0).
std::optional<ProblemArrays> read_problem(const std::string& text);

}  // namespace brevot::reference
