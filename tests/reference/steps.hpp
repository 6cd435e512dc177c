// \brief Steps the reference heuristics share: the cover, the low-adjacency
// pass, the validity test, acceptance and the pruning iterations with every
// drop rule of the family.
#pragma once

#include <cstdint>
#include <string>

#include "model/block.hpp"
#include "reference/primitives.hpp"

namespace brevot::reference {

/// Cubes of more X positions are weighed and counted without expansion (none
/// of them can be valid: the ON+DC array holds at most 65535 minterms).
inline constexpr unsigned kExpandLimit = 16;

/// The cover under construction.
struct Cover {
  unsigned n = 0;
  unsigned pterm = 0;
  std::string cubes;  // n characters per cube, variable 0 first

  /// Cover append: the n characters of the cube string `d`.
  void append(const std::string& d) {
    cubes += d;
    ++pterm;
  }
  /// Finish: header n, cube count, byte 3 = 0; then the cubes.
  Block finish() const;
};

/// The reference's own copy of the bytes of a block, and back.
Blk to_blk(const Block& x);

/// Validity test: true when every minterm of the cube `d` is one of the `ma`
/// terms of `a`. A cube of more minterms than `a` holds is invalid without
/// being expanded.
bool is_valid(const std::string& d, const Blk& a);

/// Acceptance of the valid cube `d`: expansion, count write (m - 1 into bytes
/// 1-2), and removal from `b` with the scan index `pos`. Returns the new ON
/// array and the adjusted position; `*expansion` receives the expansion with
/// the count written (the set handed to `reduce`) when asked for.
Reduced accept(const std::string& d, Blk b, long pos, Blk* expansion = nullptr);

/// Low-adjacency pass: every ON minterm with at most one neighbour in `a`
/// becomes the cube of itself and that neighbour, in ON-array order with scan
/// resumption.
void low_adjacency_pass(const Blk& a, Blk& b, Cover& s);

/// The drop rules of the pruning iterations.
enum class DropRule {
  kFirstHeaviest,       // A: first neighbour of the largest weight
  kFirstOutside,        // B, C, D: first tied neighbour outside the ON array, else first tied
  kFewestOnNeighbours,  // E, F: among tied ones outside, fewest ON neighbours (first); else first tied
  kLastFewest,          // G: fewest ON neighbours among tied ones outside (or all tied), last
  kTrialCubes,          // H: least-adjacent outside candidates tried by trial cubes
};

/// Pruning iterations: `c` holds the minterm and its kept neighbours and
/// `failed` is the cube that failed the validity test last. Neighbours are
/// dropped by `rule` until the spanned cube is valid; returns that cube. `c`
/// ends holding the neighbours kept.
std::string prune(Blk& c, std::string failed, const Blk& a, const Blk& b, DropRule rule);

}  // namespace brevot::reference
