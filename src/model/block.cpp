#include "model/block.hpp"

#include <algorithm>

namespace brevot {

Block copy_counted_terms(const Block& a) {
  const std::size_t used = 4 + std::size_t{a.count()} * a.nspm();
  Block b(used);
  std::copy(a.data(), a.data() + used, b.data());
  return b;
}

std::vector<std::uint8_t> pack_term(std::string_view written) {
  const unsigned n = static_cast<unsigned>(written.size());
  std::vector<std::uint8_t> t(nspm_for(n), 0);
  for (unsigned i = 0; i < n; ++i) {
    if (written[n - 1 - i] == '1') t[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  }
  return t;
}

std::string term_text(const std::uint8_t* term, unsigned n) {
  std::string s(n, '0');
  for (unsigned i = 0; i < n; ++i) {
    if ((term[i / 8] >> (i % 8)) & 1u) s[n - 1 - i] = '1';
  }
  return s;
}

Block make_minterm_array(unsigned n, const std::vector<std::string>& terms) {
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

std::string reversed(std::string_view cube) { return {cube.rbegin(), cube.rend()}; }

Block make_cube_array(unsigned n, const std::vector<std::string>& cubes, std::uint8_t byte3) {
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

std::vector<std::string> minterm_texts(const Block& a) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < a.count(); ++i) out.push_back(term_text(a.term(i), a.n()));
  return out;
}

std::vector<std::string> cube_texts(const Block& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ncubes(s); ++i) out.push_back(reversed(s.cube(i)));
  return out;
}

}  // namespace brevot
