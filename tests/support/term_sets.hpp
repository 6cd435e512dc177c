// \brief Term sets for tests, built from terms written variable n - 1 first.
#pragma once

#include <string>
#include <vector>

#include "model/block.hpp"
#include "support/blocks.hpp"

namespace brevot::testing {

/// A term set in the last-index convention (a neighbour list, or a set
/// handed to `reduce`): bytes 1-2 hold the index of the last term.
inline Block make_term_set(unsigned n, const std::vector<std::string>& terms) {
  Block c = make_minterm_array(n, terms);
  c.set_count(static_cast<std::uint16_t>(terms.size() - 1));
  return c;
}

/// The terms of any block of packed terms, first `count` of them.
inline std::vector<std::string> term_texts(const Block& b, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(term_text(b.term(i), b.n()));
  return out;
}

/// A term of `n` variables with the given variables set, written variable n - 1 first.
inline std::string term_with(unsigned n, const std::vector<unsigned>& vars) {
  std::string s(n, '0');
  for (unsigned v : vars) s[n - 1 - v] = '1';
  return s;
}

}  // namespace brevot::testing
