// \brief Karnaugh maps of functions of 1 to 6 inputs with the cubes of a
// cover drawn on them: as text (plain, or coloured for a terminal) and as SVG.
//
// Layout. Inputs are taken in PLA order (input j, j = 0 leftmost, is variable
// n - 1 - j): for 5 and 6 inputs the first one or two select one of two or
// four 4x4 maps, placed side by side; of the rest, the first half (rounded
// down) runs down the rows and the other half across the columns. Every axis,
// the row of maps included, is in Gray-code order (00, 01, 11, 10), its first
// input the leftmost bit. Inputs are named by the function's `names`, one per
// PLA input in input order (the command line passes the `.ilb` names, or
// x{n-1} .. x0 as its `sop` format does).
//
// Text. A cell shows `1` (ON), `-` (don't care) or `0`, then the labels of
// the cubes covering it: `a`..`z`, `A`..`Z` (pairs of those when a cover has
// more than 52 cubes), in cover order. Below the map a legend names each label
// as its product term, written as the `sop` format writes it (names joined by
// `*`, `'` after a complemented one, `1` for the cube of all X). In colour,
// each cube has a background colour (ANSI 256-colour codes, ten of them, then
// again from the first); a cell covered by several cubes takes the colour of
// the first of them, and its labels tell the others.
//
// SVG. Cells with their values and, under them, the labels of the cubes
// covering them as the text shows them (cells widen for long runs of labels);
// each cube a translucent rounded rectangle in its own colour around its
// cells (in parts where it wraps around an edge or spans maps), no colour
// used twice in a map; axis labels and a legend; one file holds the maps of
// several functions, one under the other.
#pragma once

#include <string>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"

namespace brevot::cli {

/// Largest number of inputs a map shows.
inline constexpr unsigned kMapMaxInputs = 6;

/// One function to draw: its name (may be empty), problem, cover, and the
/// names of its n inputs in PLA input order.
struct MapFunction {
  std::string name;
  Problem problem;
  Cover cover;
  std::vector<std::string> names;
};

/// The map of one function as text, ending in a line end: the name (when not
/// empty) on its own line, the map(s), then the legend. With `colour`, ANSI
/// escape sequences colour the cells and the legend. Throws `Error` (kind
/// usage) for fewer than 1 or more than 6 inputs, or names not one per input.
std::string kmap_text(const MapFunction& function, bool colour);

/// A standalone SVG document holding the map of each function in turn.
/// Throws `Error` (kind usage) as `kmap_text` does.
std::string kmap_svg(const std::vector<MapFunction>& functions);

}  // namespace brevot::cli
