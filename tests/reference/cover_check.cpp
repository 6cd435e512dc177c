/*
 * Checks a cover by expanding each cube into its minterms and looking each one up in hash sets of
 * the packed ON+DC and ON terms. It returns the first fault as a message, or "" when there is
 * none. The header and size checks run first, then the cubes in order, so whether a cube counts as
 * fresh depends on the cubes before it.
 */
#include "reference/cover_check.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace brevot::reference {

namespace {

std::string packed(const std::uint8_t* term, unsigned nspm) {
  return std::string(reinterpret_cast<const char*>(term), nspm);
}

std::unordered_set<std::string> term_set(const Block& a) {
  std::unordered_set<std::string> out;
  for (std::size_t i = 0; i < a.count(); ++i) out.insert(packed(a.term(i), a.nspm()));
  return out;
}

}  // namespace

std::string cover_fault(const Block& s, const Block& ondc, const Block& on) {
  const unsigned n = ondc.n();
  const unsigned nspm = ondc.nspm();
  if (s.n() != n) return "header byte 0 is " + std::to_string(s.n());
  if (s[3] != 0) return "header byte 3 is " + std::to_string(s[3]);
  if (s.size() != 4 + std::size_t{ncubes(s)} * n) return "block size does not match the cube count";
  const std::unordered_set<std::string> allowed = term_set(ondc);
  const std::unordered_set<std::string> on_terms = term_set(on);
  std::unordered_set<std::string> covered;
  for (std::size_t k = 0; k < ncubes(s); ++k) {
    const std::string_view cube = s.cube(k);
    const std::string written = reversed(cube);
    std::vector<unsigned> xs;
    std::vector<std::uint8_t> base(nspm, 0);
    for (unsigned i = 0; i < n; ++i) {
      if (cube[i] == 'X') {
        xs.push_back(i);
      } else if (cube[i] == '1') {
        // Character i of the stored cube is variable i, packed as bit i % 8 of byte i / 8.
        base[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      } else if (cube[i] != '0') {
        return "cube " + written + " has a character other than 0, 1, X";
      }
    }
    // A cube's 2^x minterms are distinct and must all lie in ON+DC, so having more than that set
    // holds is already a fault (x = 3 with 5 allowed terms: 8 > 5); x is capped at 63 to keep the
    // shift defined.
    if ((std::uint64_t{1} << std::min<std::size_t>(xs.size(), 63)) > allowed.size()) {
      return "cube " + written + " has more minterms than the ON+DC array";
    }
    bool fresh = false;
    // Bit j of t sets the X position xs[j], so t counts through all 2^x minterms.
    for (std::uint64_t t = 0; t < (std::uint64_t{1} << xs.size()); ++t) {
      std::vector<std::uint8_t> m = base;
      for (std::size_t j = 0; j < xs.size(); ++j) {
        if ((t >> j) & 1u) m[xs[j] / 8] |= static_cast<std::uint8_t>(1u << (xs[j] % 8));
      }
      const std::string key = packed(m.data(), nspm);
      if (!allowed.count(key)) return "cube " + written + " takes the OFF minterm " + term_text(m.data(), n);
      // insert(...).second is true only for the first cube that covers that ON minterm.
      if (on_terms.count(key) && covered.insert(key).second) fresh = true;
    }
    if (!fresh) return "cube " + written + " covers no ON minterm that earlier cubes left uncovered";
  }
  // covered holds only ON terms, so equal sizes mean every distinct ON term was covered.
  if (covered.size() != on_terms.size()) return "an ON minterm is not covered";
  return "";
}

}  // namespace brevot::reference
