// \brief Cubes and covers as values: what the library hands its callers.
//
// A cube over n variables is written as n characters '0', '1' and 'X',
// variable n - 1 first (the layout of problem files and result files). A
// literal is one fixed position; a cover's cost is its cube count, then its
// literal count.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brevot {

class Cube {
 public:
  Cube() = default;
  /// From its written form; 'x' and '-' are read as 'X'. Throws `Error`
  /// (kind usage) on any other character.
  explicit Cube(std::string_view written);

  /// The cube of `n` positions, all 'X'.
  static Cube universe(unsigned n);

  unsigned width() const { return static_cast<unsigned>(text_.size()); }
  /// '0', '1' or 'X': the value of variable `v`. Throws `Error` (kind
  /// usage) unless 0 <= v < width().
  char at(unsigned v) const {
    if (v >= text_.size()) no_position(v);
    return text_[text_.size() - 1 - v];
  }
  /// Sets variable `v` to '0', '1' or 'X' ('x' and '-' read as 'X'). Throws
  /// `Error` (kind usage) for another value or unless 0 <= v < width().
  void set(unsigned v, char value);
  /// Written form, variable n - 1 first.
  const std::string& text() const { return text_; }
  /// Number of fixed positions.
  unsigned literals() const;
  /// Number of 'X' positions.
  unsigned free_positions() const { return width() - literals(); }
  /// True when every minterm of `other` lies in this cube. Throws `Error`
  /// (kind usage) when the widths differ.
  bool contains(const Cube& other) const;
  /// True when the two cubes share a minterm. Throws `Error` as `contains`.
  bool intersects(const Cube& other) const;

  bool operator==(const Cube&) const = default;
  // Spelled out: LLVM 14's libc++ (Emscripten's) has no <=> for std::string.
  std::strong_ordering operator<=>(const Cube& other) const { return text_.compare(other.text_) <=> 0; }

 private:
  [[noreturn]] void no_position(unsigned v) const;

  std::string text_;
};

/// What a cover costs: fewer cubes is better, then fewer literals.
struct Cost {
  std::size_t cubes = 0;
  std::size_t literals = 0;
  auto operator<=>(const Cost&) const = default;
};

/// A cover of a single-output function: a list of cubes over `n` variables.
struct Cover {
  unsigned n = 0;
  std::vector<Cube> cubes;

  Cost cost() const;
  bool operator==(const Cover&) const = default;
};

}  // namespace brevot
