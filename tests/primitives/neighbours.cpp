/*
 * Answers neighbour queries by flipping each variable of a scratch copy of a packed term, looking
 * the result up with the linear scan `exist`, and flipping it back so the next variable starts
 * from the original. `adjacency` counts hits, `adjacent` stores them in a list grown one term per
 * hit, and `adj_of_mi` counts flipped terms inside a cube set but outside the array. Each query
 * passes an allocation point for its scratch term.
 */
#include "primitives/neighbours.hpp"

#include <algorithm>
#include <string_view>

#include "primitives/cube.hpp"
#include "primitives/point.hpp"
#include "runtime/memory.hpp"

namespace brevot {

namespace {

const Message kAdjacencyScratch =
    primitive_point("Out of memory -- ADJACENC, *adjterm\nProgram Terminated - 1\n");
const Message kAdjacentList = primitive_point("Out of memory -- ADJACENT, *c\nProgram terminated - 1\n");
const Message kAdjacentScratch = primitive_point("Out of memory -- ADJACENT, *c\nProgram terminated - 2\n");
const Message kAdjacentGrow = primitive_point("Out of memory -- ADJACENT, *c\nProgram terminated - 3\n");
const Message kWeightScratch = primitive_point("Out of memory -- WI_GEN, *adjterm\nProgram terminated - 1\n");

// A scratch copy of one packed term, held like every other block.
Bytes scratch_copy(const std::uint8_t* term, unsigned nspm) { return Bytes(term, term + nspm); }

// Inverts variable i of a packed term.
void flip(Bytes& term, unsigned i) { term[i / 8] ^= static_cast<std::uint8_t>(1u << (i % 8)); }

}  // namespace

std::uint8_t exist(const std::uint8_t* b, const Block& a, std::uint32_t m) {
  sample_memory();
  const unsigned nspm = a.nspm();
  // With zero bytes per term every term would compare equal; such a block reports absent instead.
  if (nspm == 0) return 0xFF;
  for (std::uint32_t i = 0; i < m; ++i) {
    if (std::equal(b, b + nspm, a.term(i))) return 0;
  }
  return 0xFF;
}

std::uint8_t adjacency(const std::uint8_t* temp, const Block& a) {
  const unsigned n = a.n();
  const std::uint32_t count = a.count();
  alloc_point(kAdjacencyScratch);
  Bytes t = scratch_copy(temp, a.nspm());
  unsigned result = 0;
  for (unsigned i = 0; i < n; ++i) {
    flip(t, i);
    if (exist(t.data(), a, count) == 0) ++result;
    flip(t, i);
  }
  // result <= n <= 255, so the cast keeps the count.
  return static_cast<std::uint8_t>(result);
}

Block adjacent(const std::uint8_t* temp, const Block& a, std::uint8_t limit) {
  const unsigned n = a.n();
  const unsigned nspm = a.nspm();
  const std::uint32_t count = a.count();

  alloc_point(kAdjacentList);
  Block c(4 + nspm);
  c.set_n(static_cast<std::uint8_t>(n));
  c.set_nspm(static_cast<std::uint8_t>(nspm));
  std::copy(temp, temp + nspm, c.term(0));

  alloc_point(kAdjacentScratch);
  Bytes t = scratch_copy(temp, nspm);
  unsigned k = 0;
  for (unsigned i = 0; i < n; ++i) {
    flip(t, i);
    if (exist(t.data(), a, count) == 0) {
      ++k;
      // k is already limit + 1, which tells callers more than `limit` exist; e.g. limit 0 stops at
      // the first neighbour with k = 1 and only term 0 stored.
      if (k > limit) break;  // early stop: this neighbour is not stored
      alloc_point(kAdjacentGrow);
      c.resize(4 + std::size_t{nspm} * (k + 1));
      std::copy(t.begin(), t.end(), c.term(k));
    }
    flip(t, i);
  }
  // k <= 255: a minterm has at most n <= 255 neighbours, and k > limit stops at limit + 1.
  c[1] = static_cast<std::uint8_t>(k);
  c[2] = 0;
  return c;
}

std::uint8_t adj_of_mi(const std::uint8_t* mi, const Block& e, const Block& a) {
  const unsigned n = a.n();
  const std::uint32_t count = a.count();
  const std::uint32_t cube_terms = topow(e[1]);
  alloc_point(kWeightScratch);
  Bytes t = scratch_copy(mi, a.nspm());
  unsigned result = 0;
  for (unsigned i = 0; i < n; ++i) {
    flip(t, i);
    // The && searches `a` only for flipped terms inside the cube; e.g. cube XXX, a = {000, 001,
    // 010, 100, 011}, mi 100 counts 101 and 110 but not 000, giving 2.
    if (exist(t.data(), e, cube_terms) == 0 && exist(t.data(), a, count) == 0xFF) ++result;
    flip(t, i);
  }
  return static_cast<std::uint8_t>(result);
}

}  // namespace brevot
