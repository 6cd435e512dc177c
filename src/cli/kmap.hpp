// \brief Karnaugh maps of functions of 1 to 6 inputs with the cubes of a
// cover drawn on them: as text (plain, or coloured for a terminal) and as SVG.
//
// Layout. Inputs are taken in PLA order (input j, j = 0 leftmost, is variable
// n - 1 - j): for 5 and 6 inputs the first one or two select one of two or
// four 4x4 maps, placed side by side; of the rest, the first half (rounded
// down) runs down the rows and the other half across the columns. Every axis,
// the row of maps included, is in Gray-code order (00, 01, 11, 10), its first
// input the leftmost bit. Inputs are named by `names` (one per PLA input, in
// input order); see `default_input_names` when a PLA has no `.ilb`.
//
// Text. A cell shows `1` (ON), `-` (don't care) or `0`, then the labels of
// the cubes covering it: `a`..`z`, `A`..`Z` (pairs of those when a cover has
// more than 52 cubes), in cover order. Below the map a legend names each label
// as its product term: input names, `'` after a complemented one, `1` for the
// cube of all X. In colour, each cube has a background colour (ANSI 256-colour
// codes); a cell covered by several cubes takes the colour of the first of
// them, and its labels tell the others.
//
// SVG. Cells with their values, each cube a translucent rounded rectangle in
// its own colour around its cells (in parts where it wraps around an edge or
// spans maps), axis labels and a legend; one file holds the maps of several
// functions, one under the other.
#pragma once

#include <string>
#include <vector>

#include "brevot/cube.hpp"
#include "brevot/problem.hpp"

namespace brevot::cli {

/// Largest number of inputs a map shows.
inline constexpr unsigned kMapMaxInputs = 6;

/// One function to draw: its name (may be empty), problem and cover.
struct MapFunction {
  std::string name;
  Problem problem;
  Cover cover;
};

/// Names of the inputs when a PLA names none: `x0` .. `x{n-1}`, xj being
/// PLA input j (the leftmost character of a cube is x0).
std::vector<std::string> default_input_names(unsigned n);

/// The product term of `cube` in `names` (PLA input order): `x0 x2'`; `1`
/// for the cube of all X.
std::string product_term(const Cube& cube, const std::vector<std::string>& names);

/// The map of one function as text, ending in a line end: the name (when not
/// empty) on its own line, the map(s), then the legend. With `colour`, ANSI
/// escape sequences colour the cells and the legend. Throws `Error` (kind
/// usage) for fewer than 1 or more than 6 inputs; `names` must hold n names.
std::string kmap_text(const MapFunction& function, const std::vector<std::string>& names, bool colour);

/// A standalone SVG document holding the map of each function in turn. Throws
/// `Error` (kind usage) when a function has fewer than 1 or more than 6
/// inputs; `names` must hold n names for every function.
std::string kmap_svg(const std::vector<MapFunction>& functions, const std::vector<std::string>& names);

}  // namespace brevot::cli
