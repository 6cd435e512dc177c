// \brief The ON+DC array as the engine sees it: its terms numbered, an index
// from any term to its number, and every term's neighbours in the array.
//
// The array never changes during a run. Its terms are numbered in value
// order where the index is a table over all terms, so neighbouring terms
// have close numbers. A term's neighbour list is found once, when first
// needed, through the variables that vary across the array at all; lists
// are kept one after another in one pool. Terms of one word also keep the
// variables of their neighbours as a bit mask.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "model/block.hpp"
#include "model/packed_term.hpp"
#include "model/term_index.hpp"
#include "runtime/memory.hpp"

namespace brevot::detail {

template <int W>
class NeighbourTable {
 public:
  using Term = Word<W>;

  // Neighbour lists are found when first needed: a heuristic whose large
  // cubes cover most minterms early never looks at the others.
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
  // Terms of one word keep the variables of their neighbours as a bit mask
  // (bit v: the term with variable v flipped is in the ON+DC array) instead
  // of one variable per neighbour (kept in 32 bits up to 32 variables); the
  // pair terms of a spanned cube then follow from the masks of its
  // neighbours by word operations.
  static constexpr bool kMasks = (W == 1);
  // A mask not yet found (a real mask is never all ones but for 64 variables
  // all neighbours, and then it is merely found again).
  static constexpr std::uint64_t kNoMask = ~std::uint64_t{0};

  /// Numbers the terms of the ON+DC array `a`, which it then releases, and
  /// finds the variables that vary across it; no neighbour list is known yet.
  void build(Block& a) {
    n_ = a.n();
    nspm_ = a.nspm();
    ma_ = a.count();
    // Terms are numbered as the index finds best; the order of the ON+DC
    // array plays no part in any heuristic, only the order of the ON array.
    terms_.resize(ma_);
    for (std::uint32_t i = 0; i < ma_; ++i) terms_[i] = Term::load(a.term(i), nspm_);
    index_.index_all(n_, terms_);
    a = Block();
    // Variables on which all terms agree never lead to a neighbour.
    Term varying;
    for (std::uint32_t i = 1; i < ma_; ++i) varying = varying | (terms_[i] ^ terms_[0]);
    for (unsigned v = 0; v < n_; ++v) {
      if (varying.bit(v)) varying_vars_.push_back(static_cast<std::uint8_t>(v));
    }
    nb_begin_.assign(ma_, kUnknown);
    nb_count_.assign(ma_, 0);
  }

  /// The neighbour masks of one-word terms, none found yet (allocated by the
  /// engine once the ON array's block is gone).
  void allocate_masks() {
    if constexpr (kMasks) {
      narrow_ = n_ <= 32;
      if (narrow_) {
        nb_mask32_.assign(ma_, ~std::uint32_t{0});
      } else {
        nb_mask_.assign(ma_, kNoMask);
      }
    }
  }

  unsigned n() const { return n_; }
  unsigned nspm() const { return nspm_; }
  /// Number of terms of the array.
  std::uint32_t ma() const { return ma_; }
  const Term& term(std::uint32_t t) const { return terms_[t]; }
  /// The number of `t`, or -1 when it is not a term of the array; `key` as `key_of` gives it.
  std::int32_t find(const Term& t) const { return index_.find(t); }
  std::int32_t find(const Term& t, std::uint64_t key) const { return index_.find(t, key); }
  bool contains(const Term& t, std::uint64_t key) const { return index_.contains(t, key); }

  /// Whether t's neighbour list is known.
  bool known(std::uint32_t t) const { return nb_begin_[t] != kUnknown; }
  /// Neighbours of t in the array.
  std::uint32_t adjacency(std::uint32_t t) {
    if (nb_begin_[t] == kUnknown) find_neighbours(t);
    return nb_count_[t];
  }
  /// The neighbours of t, by increasing variable. The view lasts until
  /// another term's list is found.
  std::span<const std::uint32_t> neighbours(std::uint32_t t) {
    const std::uint32_t k = adjacency(t);
    return {nb_term_.data() + nb_begin_[t], k};
  }
  /// The variables of t's neighbours, in the same order (terms of more than
  /// one word; t's list is known).
  std::span<const std::uint8_t> neighbour_vars(std::uint32_t t) const {
    return {nb_var_.data() + nb_begin_[t], nb_count_[t]};
  }
  /// The k-th neighbour of t (its list is known).
  std::uint32_t neighbour(std::uint32_t t, std::uint32_t k) const { return nb_term_[nb_begin_[t] + k]; }

  void find_neighbours(std::uint32_t t) {
    // Written straight into the pool: room for every varying variable, then
    // the size cut back to the neighbours found.
    const std::size_t at = nb_term_.size();
    nb_term_.ensure(at + varying_vars_.size());
    if constexpr (!kMasks) nb_var_.ensure(at + varying_vars_.size());
    std::uint32_t* found = nb_term_.data() + at;
    unsigned k = 0;
    const Term term = terms_[t];
    if (const std::uint64_t* bits = index_.dense_bits()) {
      const std::uint64_t x = term.w[0];
      std::uint64_t mask = 0;
      for (const std::uint8_t v : varying_vars_) {
        const std::uint64_t y = x ^ (std::uint64_t{1} << v);
        if (!TermIndex<W>::present(bits, y)) continue;
        found[k++] = static_cast<std::uint32_t>(index_.rank(y));
        mask |= std::uint64_t{1} << v;
      }
      if constexpr (kMasks) store_mask(t, mask);
    } else if constexpr (kMasks) {
      const std::uint64_t key = term.key();
      std::uint64_t mask = 0;
      for (const std::uint8_t v : varying_vars_) {
        const std::int32_t u = index_.find(term.flipped(v), key ^ Term::flip_key(v));
        if (u < 0) continue;
        found[k++] = static_cast<std::uint32_t>(u);
        mask |= std::uint64_t{1} << v;
      }
      store_mask(t, mask);
    } else {
      std::uint8_t* var = nb_var_.data() + at;
      const std::uint64_t key = term.key();
      for (const std::uint8_t v : varying_vars_) {
        const std::int32_t u = index_.find(term.flipped(v), key ^ Term::flip_key(v));
        found[k] = static_cast<std::uint32_t>(u);
        var[k] = v;
        k += u >= 0 ? 1u : 0u;
      }
    }
    nb_begin_[t] = static_cast<std::uint32_t>(at);
    nb_count_[t] = static_cast<std::uint8_t>(k);
    nb_term_.resize(at + k);
    if constexpr (!kMasks) nb_var_.resize(at + k);
  }

  // The mask of the variables of t's neighbours (one-word terms), found
  // without its list when the list is not known yet.
  std::uint64_t neighbour_mask(std::uint32_t t) {
    if constexpr (kMasks) {
      if (narrow_ ? nb_mask32_[t] != ~std::uint32_t{0} : nb_mask_[t] != kNoMask) return mask_of(t);
      std::uint64_t mask = 0;
      const Term term = terms_[t];
      if (const std::uint64_t* bits = index_.dense_bits()) {
        for (const std::uint8_t v : varying_vars_) {
          if (TermIndex<W>::present(bits, term.w[0] ^ (std::uint64_t{1} << v))) mask |= std::uint64_t{1} << v;
        }
      } else {
        const std::uint64_t key = term.key();
        for (const std::uint8_t v : varying_vars_) {
          if (index_.contains(term.flipped(v), key ^ Term::flip_key(v))) mask |= std::uint64_t{1} << v;
        }
      }
      store_mask(t, mask);
      return mask;
    } else {
      (void)t;
      return 0;
    }
  }

  // The stored mask of t (found already), and storing it: 32 bits a term
  // up to 32 variables. A stored mask of all ones is taken for one not yet
  // found, and merely found again.
  std::uint64_t mask_of(std::uint32_t t) const { return narrow_ ? nb_mask32_[t] : nb_mask_[t]; }
  void store_mask(std::uint32_t t, std::uint64_t mask) {
    if (narrow_) {
      nb_mask32_[t] = static_cast<std::uint32_t>(mask);
    } else {
      nb_mask_[t] = mask;
    }
  }

  // The variable of the k-th neighbour of t (its list is known).
  unsigned neighbour_var(std::uint32_t t, std::uint32_t k) const {
    if constexpr (kMasks) {
      std::uint64_t m = mask_of(t);
      for (; k > 0; --k) m &= m - 1;
      return static_cast<unsigned>(std::countr_zero(m));
    } else {
      return nb_var_[nb_begin_[t] + k];
    }
  }

  // The index's key of a term (unused by the table over all terms).
  std::uint64_t key_of(const Term& t) const { return index_.hashed() ? t.key() : 0; }

 private:
  unsigned n_ = 0;
  unsigned nspm_ = 0;
  std::uint32_t ma_ = 0;
  TrackedBuffer<Term> terms_;
  TermIndex<W> index_;
  TrackedBuffer<std::uint8_t> varying_vars_;
  TrackedBuffer<std::uint32_t> nb_begin_;  // kUnknown until found
  TrackedBuffer<std::uint8_t> nb_count_;
  TrackedBuffer<std::uint32_t> nb_term_;
  TrackedBuffer<std::uint8_t> nb_var_;      // terms of more than one word
  bool narrow_ = false;                     // masks in 32 bits (up to 32 variables)
  TrackedBuffer<std::uint64_t> nb_mask_;    // terms of one word; kNoMask until found
  TrackedBuffer<std::uint32_t> nb_mask32_;  // the same in 32 bits; all ones until found
};

}  // namespace brevot::detail
