// \brief Cube formation and expansion.
//
// `cpt` spans the smallest cube around a set of minterms (usually a minterm
// and the neighbours kept in its neighbour list); `ssm` expands a cube string
// back into every minterm it covers.
//
// Expansion order: the X positions of a cube are numbered 0, 1, ... from the
// lowest variable upward; term t of the expansion is the base term (every X
// position 0) with X position k set exactly when bit k of t is 1. The problem
// file reader generates a cube's minterms in the same order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/block.hpp"
#include "runtime/memory.hpp"

namespace brevot {

/// 2 to the power `n` in 32 bits: 0 from 32 on (the number of terms of a
/// cube minterm set of `n` X positions, as its header's byte 1 gives it).
constexpr std::uint32_t topow(std::uint8_t n) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) r <<= 1;
  return r;
}

/// A standing cube string: n characters ("0", "1", "X"), character i for
/// variable i, followed by a NUL terminator (so size() is n + 1).
using CubeString = std::vector<char, TrackedAllocator<char>>;

/// The n cube characters of a cube string, without its terminator.
inline std::string_view cube_chars(const CubeString& d) { return {d.data(), d.size() - 1}; }

/// \brief The spanned cube of the term set `c` (last-index convention: terms
/// 0 to header byte 1; byte 2 is not read).
///
/// Character i is "X" when some term 1..k differs from term 0 in variable i,
/// otherwise the value of variable i in term 0. For a neighbour list the cube
/// has one X per kept neighbour and contains term 0 and every neighbour.
/// One allocation point (the string).
CubeString cpt(const Block& c);

/// Largest cube minterm set `ssm` builds: 2^26 terms and 2^30 bytes of terms.
inline constexpr std::uint64_t kMaxCubeTerms = std::uint64_t{1} << 26;
inline constexpr std::uint64_t kMaxCubeBytes = std::uint64_t{1} << 30;

/// \brief The cube minterm set of the cube string `d` (1 to 255 characters,
/// read up to its first NUL).
///
/// Header: n = length of `d`, x = number of X positions, byte 2 untouched,
/// nspm; then the 2^x minterms in expansion order. "X" and "x" are X
/// positions, "0" is 0, every other character is 1. Makes no membership test.
/// Allocation points: the base term, the X list, the set, the scratch term.
/// A set too large to hold (x >= 32, or beyond kMaxCubeTerms or
/// kMaxCubeBytes, or refused by the heap) ends the program with the message
/// of the set's allocation point.
Block ssm(std::string_view d);
inline Block ssm(const CubeString& d) { return ssm(std::string_view(d.data())); }

}  // namespace brevot
