#include "brevot/cube.hpp"

#include <algorithm>
#include <stdexcept>

namespace brevot {

Cube::Cube(std::string_view written) : text_(written) {
  for (char& ch : text_) {
    if (ch == 'x' || ch == '-') ch = 'X';
    if (ch != '0' && ch != '1' && ch != 'X') {
      throw std::invalid_argument("a cube holds only 0, 1 and X: \"" + std::string(written) + "\"");
    }
  }
}

Cube Cube::universe(unsigned n) { return Cube(std::string(n, 'X')); }

unsigned Cube::literals() const {
  return static_cast<unsigned>(text_.size() -
                               static_cast<std::size_t>(std::count(text_.begin(), text_.end(), 'X')));
}

bool Cube::contains(const Cube& other) const {
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != 'X' && text_[i] != other.text_[i]) return false;
  }
  return true;
}

bool Cube::intersects(const Cube& other) const {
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
