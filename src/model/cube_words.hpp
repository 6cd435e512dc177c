// \brief Word-level views of the input part of packed cubes: each result has
// one bit per input, at the low bit of the input's two-bit field.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

#include "model/cube_set.hpp"
#include "model/packed_term.hpp"
#include "runtime/deadline.hpp"

namespace brevot::model::detail {

inline constexpr Word kLow = 0x5555555555555555ull;

/// A `T` kept by each thread from one call to the next, on the heap: the
/// static room for a thread's storage is small in a library loaded at run
/// time. Each use site names a type of its own.
template <class T>
T& thread_buffer() {
  thread_local std::unique_ptr<T> buffer;
  if (!buffer) buffer = std::make_unique<T>();
  return *buffer;
}

/// Number of bits set (inline where the instruction set has no population count).
inline unsigned bits(Word w) { return popcount64(w); }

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

/// True when the input parts of `a` and `b` share a minterm (outputs aside).
inline bool inputs_meet(const Shape& s, const Word* a, const Word* b) {
  for (unsigned i = 0; i < s.input_words; ++i) {
    if (valued(a[i] & b[i]) != low_half(s.full(i))) return false;
  }
  return true;
}
/// True when the input part of `a` holds that of `b` (outputs aside).
inline bool inputs_contain(const Shape& s, const Word* a, const Word* b) {
  for (unsigned i = 0; i < s.input_words; ++i) {
    if ((b[i] & ~a[i]) != 0) return false;
  }
  return true;
}

/// Input j as its word and field mask (both bits of the field).
inline unsigned word_of(unsigned j) { return j >> 5; }
inline Word field_of(unsigned j) { return Word{3} << (2 * (j & 31)); }

/// How many cubes fix each input to 0 and to 1, counted a word at a time:
/// bit-sliced counters, plane p holding bit p of every input's two counts
/// (the 0 count at the field's low bit, the 1 count at its high bit).
class LiteralCounts {
 public:
  /// Zero counts for `input_words` words of inputs and up to `cubes` cubes.
  void reset(unsigned input_words, std::size_t cubes) {
    planes_ = static_cast<unsigned>(std::bit_width(cubes)) + 1;
    bits_.assign(std::size_t{input_words} * planes_, 0);
  }
  /// Counts one cube's word `k` of inputs, keeping only the inputs of `mask` (low bits).
  void add(unsigned k, Word cube_word, Word mask) {
    Word carry = (zeros(cube_word) | (ones(cube_word) << 1)) & (mask | (mask << 1));
    for (Word* p = bits_.data() + std::size_t{k} * planes_; carry != 0; ++p) {
      const Word t = *p & carry;
      *p ^= carry;
      carry = t;
    }
  }
  unsigned zeros_of(unsigned j) const { return count(j, 0); }
  unsigned ones_of(unsigned j) const { return count(j, 1); }

 private:
  unsigned count(unsigned j, unsigned side) const {
    const Word* p = bits_.data() + std::size_t{word_of(j)} * planes_;
    const unsigned b = 2 * (j & 31) + side;
    unsigned n = 0;
    for (unsigned i = 0; i < planes_; ++i) n |= static_cast<unsigned>((p[i] >> b) & 1u) << i;
    return n;
  }
  unsigned planes_ = 0;
  std::vector<Word> bits_;
};

/// Sorts the two ranges `order[0, n0)` and `order[n0, end)` (indices of
/// cubes) by `less`, walks them side by side and calls `equal(a, b)` for
/// each index a of the first and b of the second that neither is less than
/// the other, each index in at most one pair.
template <class Less, class Equal>
void pair_equal(std::vector<std::size_t>& order, std::size_t n0, Less less, Equal equal) {
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n0), less);
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(n0), order.end(), less);
  for (std::size_t a = 0, b = n0; a < n0 && b < order.size();) {
    if (less(order[a], order[b])) {
      ++a;
    } else if (less(order[b], order[a])) {
      ++b;
    } else {
      equal(order[a], order[b]);
      ++a;
      ++b;
    }
  }
}

/// The marks of a merge of two lists of cubes of shape `s` (`n0` at `low`,
/// `n1` at `high`): every cube of `high` not yet marked (`mark1` 0) is
/// checked against the cubes of `low` in order (those with `mark0` not 2)
/// up to the first that holds it, which marks it 1; each of them it holds
/// before that gets `mark0` 1. By a check of every pair, or (`by_columns`)
/// by sets of cubes a word at a time, with the same marks.
void mark_inside(const Word* low, std::size_t n0, const Word* high, std::size_t n1, const Shape& s,
                 char* mark0, char* mark1, bool by_columns, const runtime::Deadline& deadline);

}  // namespace brevot::model::detail
