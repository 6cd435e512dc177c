// \brief The problem file reader: cube lists expanded into minterm arrays.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "brevot/problem.hpp"
#include "io/problem_text.hpp"
#include "model/block.hpp"

namespace brevot {

/// A problem file held in memory, read line by line; knows its name and the
/// number of the last line read, for messages.
class ProblemReader {
 public:
  /// Over `text`, which the caller keeps alive and unchanged.
  ProblemReader(std::string_view text, std::string name);
  /// Reads `in` whole first (bounded as `read_problem_text` is).
  ProblemReader(std::istream& in, std::string name);
  ProblemReader(const ProblemReader&) = delete;
  ProblemReader& operator=(const ProblemReader&) = delete;

  /// Reads the next line without its line end ("\n" or "\r\n"); false at
  /// the end of the file. The view stays valid as long as the text.
  bool next_line(std::string_view& text);
  bool next_line(std::string& text);
  /// Bytes of the file read so far.
  std::size_t offset() const { return pos_; }

  std::string name;
  std::uint64_t line = 0;
  /// When set, the cube of every cube line of the ON list (index 0) and the
  /// DC list (index 1), its first n characters, is appended here in file order.
  std::vector<std::string>* cubes[2] = {nullptr, nullptr};

 private:
  std::string owned_;
  std::string_view text_;
  std::size_t pos_ = 0;
};

/// ON pass (`ondc` = 0): reads the number of variables and the ON list and
/// returns a new minterm array of the ON minterms (`a` is ignored). DC pass
/// (`ondc` = 1): appends the DC minterms not yet present to `a`, the array of
/// the ON pass, and returns it. A cube of all X positions ends the pass at
/// once with a cube array of one cube (header byte 3 = 0): all "X", or all
/// "-" in a DC pass whose ON list gave no minterm. Limits and malformed
/// files raise an `Error` with the dialogue's lines.
Block readf(ProblemReader& fp, Block a, int ondc);

/// A problem's two lists as minterm arrays, or the outcome of a cube of all
/// X positions, which settles the cover without an algorithm.
struct Minterms {
  enum class AllX {
    none,   ///< no cube of all X: `ondc` and `on` hold the minterms
    in_on,  ///< the ON list holds one: the function is 1 everywhere
    in_dc,  ///< the DC list holds one: anything goes (`on` holds the ON minterms)
  };
  AllX all_x = AllX::none;
  unsigned n = 0;
  Block ondc;  ///< the ON+DC array
  Block on;    ///< the ON array
};

/// Reads both lists of `fp` as the dialogue does, by `readf`: the ON pass, a
/// copy of its array as the ON array (allocation point `alloc_copy_on`), the
/// DC pass.
Minterms read_minterms(ProblemReader& fp);

/// The same for a problem value, with the reader's limits and messages, as
/// if read from the problem's file (its cubes of the right width).
Minterms expand_minterms(const Problem& problem);

}  // namespace brevot
