// \brief `verify`: a cover checked against its problem minterm by minterm.
//
// The ON and DC lists are expanded into sets of minterms; every cube of the
// cover is expanded too, and each of its minterms must be an ON or DC
// minterm, while every ON minterm must be met by some cube. A list with an
// all-X cube stands for every minterm: then the cover must hold every
// minterm (checked by splitting the cover on its variables), or anything
// goes.
#include <array>
#include <cstdint>
#include <unordered_set>

#include "brevot/minimise.hpp"
#include "model/block.hpp"
#include "model/checks.hpp"
#include "model/packed_term.hpp"

namespace brevot {

namespace {

using Term = std::array<std::uint64_t, 4>;

struct TermHash {
  std::size_t operator()(const Term& t) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const std::uint64_t w : t) h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

using TermSet = std::unordered_set<Term, TermHash>;

// A term's words hold its packed bytes (variable v at bit v mod 8 of byte v
// div 8 on a little-endian machine, as packed terms are read everywhere).
std::string text_of(const Term& t, unsigned n) {
  return term_text(reinterpret_cast<const std::uint8_t*>(t.data()), n);
}

// Calls `visit` for every minterm of `cube` until it returns false; false
// then.
template <class Visit>
bool for_each_minterm(const Cube& cube, Visit&& visit) {
  Term base{};
  std::vector<unsigned> free;
  for (unsigned v = 0; v < cube.width(); ++v) {
    const char c = cube.at(v);
    if (c == '1') base[v / 64] |= std::uint64_t{1} << (v % 64);
    if (c == 'X') free.push_back(v);
  }
  const std::uint64_t count = std::uint64_t{1} << free.size();
  for (std::uint64_t k = 0; k < count; ++k) {
    Term t = base;
    for (std::size_t i = 0; i < free.size(); ++i) {
      if ((k >> i & 1) != 0) t[free[i] / 64] |= std::uint64_t{1} << (free[i] % 64);
    }
    if (!visit(t)) return false;
  }
  return true;
}

bool has_universe(const std::vector<Cube>& list) {
  for (const Cube& c : list) {
    if (c.free_positions() == c.width()) return true;
  }
  return false;
}

// True when the cubes hold every minterm of the space: split on a fixed
// variable until a cube of all X is found or a part is left empty.
bool covers_everything(const std::vector<Cube>& cubes, unsigned n) {
  if (cubes.empty()) return false;
  for (const Cube& c : cubes) {
    if (c.literals() == 0) return true;
  }
  unsigned split = 0;
  for (unsigned v = 0; v < n; ++v) {
    bool fixed = false;
    for (const Cube& c : cubes) fixed = fixed || c.at(v) != 'X';
    if (fixed) {
      split = v;
      break;
    }
  }
  for (const char value : {'0', '1'}) {
    std::vector<Cube> part;
    for (const Cube& c : cubes) {
      if (c.at(split) == 'X' || c.at(split) == value) {
        Cube rest = c;
        rest.set(split, 'X');
        part.push_back(rest);
      }
    }
    if (!covers_everything(part, n)) return false;
  }
  return true;
}

}  // namespace

Verification verify(const Problem& problem, const Cover& cover) {
  check_problem(problem);
  const unsigned n = problem.n;
  for (const Cube& c : cover.cubes) {
    if (c.width() != n)
      return {false, "the cube " + c.text() + " does not have " + std::to_string(n) + " positions"};
  }
  if (has_universe(problem.on)) {
    if (covers_everything(cover.cubes, n)) return {};
    return {false, "the function is 1 everywhere, but the cover leaves minterms out"};
  }
  // Sets of at most 65,535 minterms each for a problem within the limits; a
  // list with a cube of 17 or more X positions is over them.
  constexpr unsigned kMostFree = 16;
  TermSet on;
  for (const Cube& c : problem.on) {
    if (c.free_positions() > kMostFree) return {false, "the ON list is over the limit of 65535 minterms"};
    for_each_minterm(c, [&](const Term& t) {
      on.insert(t);
      return true;
    });
  }
  const bool anything_goes = has_universe(problem.dc);
  TermSet dc;
  if (!anything_goes) {
    for (const Cube& c : problem.dc) {
      if (c.free_positions() > kMostFree) return {false, "the DC list is over the limit of 65535 minterms"};
      for_each_minterm(c, [&](const Term& t) {
        if (!on.contains(t)) dc.insert(t);
        return true;
      });
    }
  }
  TermSet met;
  std::vector<Cube> large;
  std::string fault;
  for (const Cube& c : cover.cubes) {
    if (!anything_goes && c.free_positions() > kMostFree) {
      return {false, "the cube " + c.text() + " holds more minterms than ON and DC together"};
    }
    if (anything_goes && c.free_positions() > kMostFree) {  // too large to expand: met by containment below
      large.push_back(c);
      continue;
    }
    const bool inside = for_each_minterm(c, [&](const Term& t) {
      if (on.contains(t)) {
        met.insert(t);
        return true;
      }
      if (anything_goes || dc.contains(t)) return true;
      fault = "the cube " + c.text() + " holds " + text_of(t, n) + ", which is neither ON nor DC";
      return false;
    });
    if (!inside) return {false, fault};
  }
  if (met.size() != on.size()) {
    for (const Term& t : on) {
      if (met.contains(t)) continue;
      const Cube minterm(text_of(t, n));
      bool held = false;
      for (const Cube& c : large) held = held || c.contains(minterm);
      if (!held) return {false, "the ON minterm " + text_of(t, n) + " is not covered"};
    }
  }
  return {};
}

}  // namespace brevot
