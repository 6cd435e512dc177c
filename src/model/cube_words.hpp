// \brief Word-level views of the input part of packed cubes: each result has
// one bit per input, at the low bit of the input's two-bit field.
#pragma once

#include "model/cube_set.hpp"

namespace brevot::model::detail {

inline constexpr Word kLow = 0x5555555555555555ull;

/// The low bit of every field of `w`.
inline Word low_half(Word w) { return w & kLow; }
/// Fields that hold some value (not 00).
inline Word valued(Word w) { return (w | (w >> 1)) & kLow; }
/// Fields fixed to one value (01 or 10).
inline Word fixed(Word w) { return (w ^ (w >> 1)) & kLow; }
/// Fields fixed to 0 (01).
inline Word zeros(Word w) { return w & ~(w >> 1) & kLow; }
/// Fields fixed to 1 (10).
inline Word ones(Word w) { return (w >> 1) & ~w & kLow; }

/// Input j as its word and field mask (both bits of the field).
inline unsigned word_of(unsigned j) { return j >> 5; }
inline Word field_of(unsigned j) { return Word{3} << (2 * (j & 31)); }

}  // namespace brevot::model::detail
