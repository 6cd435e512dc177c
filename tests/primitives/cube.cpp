/*
 * Converts between cube strings and explicit minterm sets: `cpt` spans the smallest cube around a
 * term set, and `ssm` expands a cube string into every minterm it covers. Both use packed terms,
 * variable i at bit i % 8 of byte i / 8, through the two bit helpers, and each alloc_point call
 * sits just before the allocation whose message it carries.
 */
#include "primitives/cube.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

#include "primitives/point.hpp"

namespace brevot {

namespace {

const Message kCubeString = primitive_point("Out of memory -- CPT, *d\nProgram terminated - 1\n");
const Message kBaseTerm = primitive_point("Out of memory -- SSM, *temp\nProgram terminated - 1\n");
const Message kXList = primitive_point("Out of memory -- SSM, *px\nProgram terminated - 2\n");
const Message kSet = primitive_point("Out of memory -- SSM, *e\nProgram terminated - 3\n");
// The first line of this site has no line end.
const Message kHold = primitive_point("Out of memory -- SSM, *holdProgram terminated - 4\n");

bool bit(const std::uint8_t* term, unsigned i) { return (term[i / 8] >> (i % 8)) & 1u; }
void set_bit(std::uint8_t* term, unsigned i) { term[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8)); }

}  // namespace

CubeString cpt(const Block& c) {
  const unsigned n = c.n();
  const unsigned k = c[1];
  const unsigned nspm = c.nspm();
  // Terms 0 to k must be present; byte 1 is the last index, not the count.
  assert(c.size() >= 4 + std::size_t{nspm} * (k + 1));

  alloc_point(kCubeString);
  CubeString d(n + 1, '\0');
  // Variables in which some term differs from term 0.
  std::array<std::uint8_t, 32> differ{};
  const std::uint8_t* t0 = c.term(0);
  for (unsigned j = 1; j <= k; ++j) {
    const std::uint8_t* tj = c.term(j);
    // XOR against term 0 marks every variable where term j differs; e.g. 000, 001, 100 (written
    // high variable first) set bits 0 and 2, giving stored X0X.
    for (unsigned b = 0; b < nspm; ++b) differ[b] |= static_cast<std::uint8_t>(tj[b] ^ t0[b]);
  }
  for (unsigned i = 0; i < n; ++i) {
    d[i] = bit(differ.data(), i) ? 'X' : (bit(t0, i) ? '1' : '0');
  }
  return d;
}

Block ssm(std::string_view d) {
  d = d.substr(0, std::min(d.size(), d.find('\0')));
  assert(!d.empty() && d.size() <= 255);
  const unsigned n = static_cast<unsigned>(d.size());
  const unsigned nspm = nspm_for(n);

  alloc_point(kBaseTerm);
  Bytes temp(nspm, 0);
  alloc_point(kXList);
  std::vector<std::uint8_t, TrackedAllocator<std::uint8_t>> px;
  px.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    const char ch = d[i];
    if (ch == 'X' || ch == 'x') {
      px.push_back(static_cast<std::uint8_t>(i));
    } else if (ch != '0') {
      set_bit(temp.data(), i);
    }
  }
  const unsigned x = static_cast<unsigned>(px.size());

  alloc_point(kSet);
  // Checked before the shift: for x from 64 on, a 64-bit shift would be undefined, and 32 X
  // already exceed kMaxCubeTerms.
  if (x >= 32) throw Error(kSet);
  const std::uint64_t terms = std::uint64_t{1} << x;
  // e.g. 26 X over 255 variables: 2^26 terms pass, but 2^26 * 32 bytes exceed 2^30.
  if (terms > kMaxCubeTerms || terms * nspm > kMaxCubeBytes) throw Error(kSet);
  Block e;
  try {
    e = Block(4 + terms * nspm);
  } catch (const std::bad_alloc&) {
    throw Error(kSet);
  }
  e.set_n(static_cast<std::uint8_t>(n));
  e.set_nspm(static_cast<std::uint8_t>(nspm));
  std::uint8_t* out = e.term(0);
  std::memcpy(out, temp.data(), nspm);

  alloc_point(kHold);
  Bytes hold(nspm, 0);
  // Term t is term (t without its lowest set bit) plus that bit's X position.
  for (std::uint64_t t = 1; t < terms; ++t) {
    // t & (t - 1) < t, so that term is already written; e.g. t = 6 copies term 4 and sets X
    // position 1, since countr_zero(6) = 1.
    std::memcpy(hold.data(), out + (t & (t - 1)) * nspm, nspm);
    set_bit(hold.data(), px[static_cast<unsigned>(std::countr_zero(t))]);
    std::memcpy(out + t * nspm, hold.data(), nspm);
  }
  // x < 32 here, so it fits in header byte 1.
  e[1] = static_cast<std::uint8_t>(x);
  return e;
}

}  // namespace brevot
