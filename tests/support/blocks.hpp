// \brief Blocks built from text and read back as text, for tests: minterm
// arrays and cube arrays written as in problem files (variable n - 1 first).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/block.hpp"

namespace brevot {

/// Packs a term written variable n - 1 first ("1001").
inline std::vector<std::uint8_t> pack_term(std::string_view written) {
  const unsigned n = static_cast<unsigned>(written.size());
  std::vector<std::uint8_t> t(nspm_for(n), 0);
  for (unsigned i = 0; i < n; ++i) {
    if (written[n - 1 - i] == '1') t[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  }
  return t;
}

/// A minterm array of `n` variables with the given terms, in order.
inline Block make_minterm_array(unsigned n, const std::vector<std::string>& terms) {
  const std::uint8_t s = nspm_for(n);
  Block a(4 + terms.size() * s);
  a.set_n(static_cast<std::uint8_t>(n));
  a.set_count(static_cast<std::uint16_t>(terms.size()));
  a.set_nspm(s);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const auto t = pack_term(terms[i]);
    std::copy(t.begin(), t.end(), a.term(i));
  }
  return a;
}

/// A cube array of `n` variables holding the given cubes (text order).
inline Block make_cube_array(unsigned n, const std::vector<std::string>& cubes, std::uint8_t byte3 = 0) {
  Block s(4 + cubes.size() * n);
  s.set_n(static_cast<std::uint8_t>(n));
  s.set_count(static_cast<std::uint16_t>(cubes.size()));
  s[3] = byte3;
  for (std::size_t i = 0; i < cubes.size(); ++i) {
    const std::string stored = reversed(cubes[i]);
    std::copy(stored.begin(), stored.end(), s.data() + 4 + i * n);
  }
  return s;
}

/// Every term of a minterm array in text form.
inline std::vector<std::string> minterm_texts(const Block& a) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < a.count(); ++i) out.push_back(term_text(a.term(i), a.n()));
  return out;
}

/// The cube strings of a cube array in text form (variable n - 1 first).
inline std::vector<std::string> cube_texts(const Block& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ncubes(s); ++i) out.push_back(reversed(s.cube(i)));
  return out;
}

}  // namespace brevot
