/*
 * Implements the text cube, a string of '0', '1' and 'X' with 'x' and '-' normalised to 'X', plus
 * containment, intersection and literal counting, and a cover's cost as cubes and literals.
 */
#include "brevot/cube.hpp"

#include <algorithm>

#include "brevot/error.hpp"
#include "model/checks.hpp"

namespace brevot {

Cube::Cube(std::string_view written) : text_(written) {
  for (char& ch : text_) {
    if (ch == 'x' || ch == '-') ch = 'X';
    if (ch != '0' && ch != '1' && ch != 'X') {
      throw Error(MessageId::cube_character, {std::string(written)});
    }
  }
}

void Cube::set(unsigned v, char value) {
  if (v >= text_.size()) no_position(v);
  if (value == 'x' || value == '-') value = 'X';
  if (value != '0' && value != '1' && value != 'X') {
    throw Error(MessageId::cube_character, {std::string(1, value)});
  }
  // Variable v counts from the right end of the text: for "01X", set(0, '1') gives "011".
  text_[text_.size() - 1 - v] = value;
}

void Cube::no_position(unsigned v) const {
  throw Error(MessageId::cube_position, {text_, std::to_string(v)});
}

Cube Cube::universe(unsigned n) { return Cube(std::string(n, 'X')); }

// Counts fixed positions, the non-'X' characters: "01X" has 2.
unsigned Cube::literals() const {
  return static_cast<unsigned>(text_.size() -
                               static_cast<std::size_t>(std::count(text_.begin(), text_.end(), 'X')));
}

bool Cube::contains(const Cube& other) const {
  check_same_width(*this, other);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Each fixed position of this cube must match other's; "0X" contains "01", but "01" does not
    // contain "0X".
    if (text_[i] != 'X' && text_[i] != other.text_[i]) return false;
  }
  return true;
}

bool Cube::intersects(const Cube& other) const {
  check_same_width(*this, other);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != 'X' && other.text_[i] != 'X' && text_[i] != other.text_[i]) return false;
  }
  return true;
}

Cost Cover::cost() const {
  Cost c{cubes.size(), 0};
  for (const Cube& cube : cubes) c.literals += cube.literals();
  return c;
}

}  // namespace brevot
