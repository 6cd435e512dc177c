// \brief The problem file reader: cube lists expanded into minterm arrays.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "model/block.hpp"

namespace brevot {

/// A problem file being read line by line; knows its name and the number of
/// the last line read, for messages.
struct ProblemReader {
  std::istream& in;
  std::string name;
  std::uint64_t line = 0;
  /// When set, the cube of every cube line read (its first n characters) is
  /// appended here, in file order.
  std::vector<std::string>* cubes = nullptr;

  /// Reads the next line without its line end ("\n" or "\r\n"); false at the
  /// end of the file.
  bool next_line(std::string& text);
};

/// ON pass (`ondc` = 0): reads the number of variables and the ON list and
/// returns a new minterm array of the ON minterms (`a` is ignored). DC pass
/// (`ondc` = 1): appends the DC minterms not yet present to `a`, the array of
/// the ON pass, and returns it. A cube of all X positions ends the pass at
/// once with a cube array of one cube (header byte 3 = 0): all "X", or all
/// "-" in a DC pass whose ON list gave no minterm. Limits and malformed
/// files raise an `Error` with the dialogue's lines.
Block readf(ProblemReader& fp, Block a, int ondc);

/// The message for a malformed problem file, as printed before the program ends.
std::string malformed_message(const ProblemReader& fp, const std::string& what);

}  // namespace brevot
