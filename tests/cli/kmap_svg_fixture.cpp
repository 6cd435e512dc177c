// \brief Writes the SVG Karnaugh map of one function per cube given, each
// function's ON set and cover being that one cube (for the browser test).
//
//   kmap_svg_fixture FILE CUBE...   (all cubes of one width)
#include <fstream>
#include <iostream>

#include "cli/kmap.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: kmap_svg_fixture FILE CUBE...\n";
    return 2;
  }
  std::vector<brevot::cli::MapFunction> functions;
  for (int i = 2; i < argc; ++i) {
    const brevot::Cube cube(argv[i]);
    functions.push_back(
        {argv[i], brevot::Problem{cube.width(), {cube}, {}, argv[i]}, brevot::Cover{cube.width(), {cube}}});
  }
  std::ofstream out(argv[1]);
  out << brevot::cli::kmap_svg(functions, brevot::cli::default_input_names(functions[0].problem.n));
  return out ? 0 : 1;
}
