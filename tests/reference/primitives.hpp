// \brief Plain primitives of the reference heuristics.
//
// Each function is a literal, unoptimised transcription over byte blocks with
// the 4-byte header (n, 16-bit count, nspm); membership is a linear scan of
// byte comparisons. Nothing here shares code with src/primitives or with the
// indexed membership test of src/terms, so that the reference stays an
// independent opinion on what the heuristics compute.
//
// Blocks are plain `std::vector<std::uint8_t>`: the same bytes as a `Block`,
// without its index or memory accounting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brevot::reference {

/// A heap block: header bytes 0-3, then packed terms or cube characters.
using Blk = std::vector<std::uint8_t>;

inline unsigned head_n(const Blk& x) { return x[0]; }
inline unsigned head_count(const Blk& x) { return static_cast<unsigned>(x[1] | x[2] << 8); }
inline unsigned head_nspm(const Blk& x) { return x[3]; }
inline void set_head_count(Blk& x, unsigned count) {
  x[1] = static_cast<std::uint8_t>(count & 0xFF);
  x[2] = static_cast<std::uint8_t>((count >> 8) & 0xFF);
}
/// Packed term i of a block of packed terms.
inline const std::uint8_t* term_at(const Blk& x, std::size_t i) { return x.data() + 4 + i * head_nspm(x); }
inline std::uint8_t* term_at(Blk& x, std::size_t i) { return x.data() + 4 + i * head_nspm(x); }

/// A packed term held on its own (nspm bytes).
using Term = std::vector<std::uint8_t>;
inline Term copy_term(const Blk& x, std::size_t i) {
  const std::uint8_t* t = term_at(x, i);
  return Term(t, t + head_nspm(x));
}
inline bool bit_of(const std::uint8_t* t, unsigned var) { return (t[var / 8] >> (var % 8)) & 1u; }
inline void flip_bit(std::uint8_t* t, unsigned var) {
  t[var / 8] ^= static_cast<std::uint8_t>(1u << (var % 8));
}

/// 0 when one of terms 0 to m - 1 of `a` equals `b` (nspm bytes each, in
/// order), 0xFF when none does.
std::uint8_t exist(const std::uint8_t* b, const Blk& a, std::uint32_t m);

/// Number of variables i for which `temp` with variable i flipped is one of
/// the counted terms of `a`.
std::uint8_t adjacency(const std::uint8_t* temp, const Blk& a);

/// Neighbour list of `temp` in `a`: header n, k, 0, nspm; term 0 = `temp`,
/// then the neighbours by increasing variable. Stops at the (limit + 1)-th
/// neighbour without storing it (k = limit + 1).
Blk adjacent(const std::uint8_t* temp, const Blk& a, std::uint8_t limit);

/// Number of variables i for which `mi` with variable i flipped is one of the
/// 2^x terms of the cube minterm set `e` (x = byte 1) and not in `a`.
std::uint8_t adj_of_mi(const std::uint8_t* mi, const Blk& e, const Blk& a);

/// Spanned cube of the term set `c` (terms 0 to byte 1): character i is "X"
/// when some term differs from term 0 in variable i, else term 0's value.
std::string cpt(const Blk& c);

/// Cube minterm set of the cube string `d`: header n, x, (unwritten), nspm;
/// then the 2^x minterms in counting order over the X positions.
Blk ssm(const std::string& d);

/// `reduce` result: the array and the adjusted scan position.
struct Reduced {
  Blk b;
  long pos;
};

/// Removes from `b` every term of `c` (terms 0 to bytes 1-2) that it holds,
/// closing the gaps, and reports the adjusted position of the scan index `pos`.
Reduced reduce(const Blk& c, Blk b, long pos);

/// Number of X positions of a cube string.
unsigned x_count(const std::string& d);

/// True when the packed term agrees with the cube `d` on every non-X position.
bool in_cube(const std::uint8_t* t, const std::string& d);

}  // namespace brevot::reference
