/*
 * Helpers for heap blocks: a tight copy of a counted minterm array, and text for packed terms and
 * stored cubes.
 */
#include "model/block.hpp"

#include <algorithm>

namespace brevot {

Block copy_counted_terms(const Block& a) {
  // Header plus count terms, e.g. 3 terms of 2 bytes give 10 bytes.
  const std::size_t used = 4 + std::size_t{a.count()} * a.nspm();
  Block b(used);
  std::copy(a.data(), a.data() + used, b.data());
  return b;
}

std::string term_text(const std::uint8_t* term, unsigned n) {
  std::string s(n, '0');
  for (unsigned i = 0; i < n; ++i) {
    if ((term[i / 8] >> (i % 8)) & 1u) s[n - 1 - i] = '1';
  }
  return s;
}

std::string reversed(std::string_view cube) { return {cube.rbegin(), cube.rend()}; }

}  // namespace brevot
