// \brief Position of the first stored copy of a packed term.
//
// The engine numbers the minterms of a problem and finds a minterm's
// neighbours by looking up its flipped copies; the reader asks whether a
// minterm is new. Terms of up to 20 variables are looked up in a table over
// all 2^n terms, longer ones in an open-addressing hash table keyed by the
// packed term.
//
// An index built by `index_all` over short terms numbers them in value order,
// so it needs no table of positions: a bitmap over all 2^n terms and, per
// 64-bit word of it, the number of terms before that word give a term's
// number by one population count (a few bytes per term instead of four bytes
// per possible term, and most lookups stay in the cache).
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "model/packed_term.hpp"
#include "runtime/memory.hpp"

namespace brevot {

template <int W>
class TermIndex {
 public:
  static constexpr unsigned dense_limit = 20;

  TermIndex() = default;
  /// `n` variables; `expected` terms, a hint for the table size.
  TermIndex(unsigned n, std::size_t expected) { reset(n, expected); }

  void reset(unsigned n, std::size_t expected) {
    dense_ = (W == 1 && n <= dense_limit);
    ranked_ = false;
    bits_.clear();
    rank_.clear();
    size_ = 0;
    if (dense_) {
      table_.assign(std::size_t{1} << n, -1);
      keys_.clear();
      keys_.shrink_to_fit();
    } else {
      std::size_t cap = 16;
      while (cap < expected * 2) cap <<= 1;
      keys_.assign(cap, Word<W>{});
      table_.assign(cap, -1);
      filter_.assign(cap / 4, 0);
    }
  }

  /// Position of the first stored copy of `t`, or -1.
  std::int32_t find(const Word<W>& t) const {
    if (dense_) return dense_find(t.w[0]);
    return find(t, t.key());
  }

  /// The same, given `key` = t.key() (kept up to date by the caller as it
  /// flips variables).
  std::int32_t find(const Word<W>& t, std::uint64_t key) const {
    if (dense_) return dense_find(t.w[0]);
    const std::uint64_t h = mix_key(key);
    if (!in_filter(h)) return -1;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const std::int32_t p = table_[i];
      if (p < 0 || keys_[i] == t) return p;
    }
  }

  bool contains(const Word<W>& t) const { return find(t) >= 0; }
  /// The same, given `key` = t.key().
  bool contains(const Word<W>& t, std::uint64_t key) const {
    if (ranked_) return present(bits_.data(), t.w[0]);
    return find(t, key) >= 0;
  }

  /// Records `t` at position `pos` unless it is already stored; returns the
  /// position of its first copy (`pos` when it was new).
  std::int32_t insert(const Word<W>& t, std::int32_t pos) {
    if (dense_) {
      std::int32_t& slot = table_[t.w[0]];
      if (slot < 0) {
        slot = pos;
        ++size_;
      }
      return slot;
    }
    if ((size_ + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    const std::uint64_t h = mix_key(t.key());
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      if (table_[i] < 0) {
        add_to_filter(h);
        table_[i] = pos;
        keys_[i] = t;
        ++size_;
        return pos;
      }
      if (keys_[i] == t) return table_[i];
    }
  }

  /// Records `t` unless it is already stored, given `key` = t.key() (unused
  /// by the table over all terms); true when it was new. Positions are not
  /// kept apart: for indexes that only answer whether a term is present.
  bool insert_new(const Word<W>& t, std::uint64_t key) {
    if (dense_) {
      std::int32_t& slot = table_[t.w[0]];
      if (slot >= 0) return false;
      slot = 0;
      ++size_;
      return true;
    }
    if ((size_ + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    const std::uint64_t h = mix_key(key);
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      if (table_[i] < 0) {
        add_to_filter(h);
        table_[i] = 0;
        keys_[i] = t;
        ++size_;
        return true;
      }
      if (keys_[i] == t) return false;
    }
  }

  std::size_t size() const { return size_; }
  /// Whether keys are used at all (false for the table over all terms).
  bool hashed() const { return !dense_; }
  /// The bitmap over all 2^n terms of an index built by `index_all` over
  /// short terms, or null (see `present` and `rank`).
  const std::uint64_t* dense_bits() const { return ranked_ ? bits_.data() : nullptr; }
  /// Whether term `x` is set in `bits`.
  static bool present(const std::uint64_t* bits, std::uint64_t x) { return (bits[x >> 6] >> (x & 63)) & 1u; }
  /// The number of a term present in the bitmap.
  std::int32_t rank(std::uint64_t x) const {
    const std::uint64_t below = bits_[x >> 6] & ((std::uint64_t{1} << (x & 63)) - 1);
    return static_cast<std::int32_t>(rank_[x >> 6] + popcount64(below));
  }

  /// Indexes distinct terms, numbering them by position in `terms`. With the
  /// table over all 2^n terms, `terms` is first put in increasing order of
  /// value (a scan of the table), so that terms numbered close together are
  /// close in value too and lookups of their neighbours stay local.
  template <class Terms>
  void index_all(unsigned n, Terms& terms) {
    dense_ = (W == 1 && n <= dense_limit);
    if (dense_) {
      ranked_ = true;
      table_ = TrackedBuffer<std::int32_t>();
      keys_.clear();
      keys_.shrink_to_fit();
      const std::size_t words = ((std::size_t{1} << n) + 63) / 64;
      bits_.assign(words, 0);
      rank_.resize(words);
      for (const Word<W>& t : terms) bits_[t.w[0] >> 6] |= std::uint64_t{1} << (t.w[0] & 63);
      std::uint32_t count = 0;
      for (std::size_t i = 0; i < words; ++i) {
        rank_[i] = count;
        for (std::uint64_t w = bits_[i]; w != 0; w &= w - 1) {
          terms[count++].w[0] = i * 64 + static_cast<unsigned>(std::countr_zero(w));
        }
      }
      size_ = count;
      return;
    }
    reset(n, terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) insert(terms[i], static_cast<std::int32_t>(i));
  }

 private:
  std::int32_t dense_find(std::uint64_t x) const {
    if (!ranked_) return table_[x];
    return present(bits_.data(), x) ? rank(x) : -1;
  }

  void grow() {
    TrackedVector<Word<W>> old_keys(table_.size() * 2);
    TrackedBuffer<std::int32_t> old_table;
    old_table.assign(table_.size() * 2, -1);
    old_keys.swap(keys_);
    old_table.swap(table_);
    filter_.assign(table_.size() / 4, 0);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t j = 0; j < old_table.size(); ++j) {
      if (old_table[j] < 0) continue;
      const std::uint64_t h = mix_key(old_keys[j].key());
      add_to_filter(h);
      std::size_t i = h & mask;
      while (table_[i] >= 0) i = (i + 1) & mask;
      table_[i] = old_table[j];
      keys_[i] = old_keys[j];
    }
  }

  // One bit per 16th of a slot, set for the keys stored: most absent terms
  // are answered by this small bitmap alone.
  std::size_t filter_bit(std::uint64_t h) const { return (h >> 32) & (filter_.size() * 64 - 1); }
  bool in_filter(std::uint64_t h) const {
    const std::size_t b = filter_bit(h);
    return (filter_[b >> 6] >> (b & 63)) & 1u;
  }
  void add_to_filter(std::uint64_t h) {
    const std::size_t b = filter_bit(h);
    filter_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }

  bool dense_ = true;
  bool ranked_ = false;  // built by index_all over short terms: bits_ and rank_, no table_
  TrackedBuffer<std::uint64_t> bits_;
  TrackedBuffer<std::uint32_t> rank_;  // terms before each word of bits_
  TrackedBuffer<std::uint64_t> filter_;
  std::size_t size_ = 0;
  TrackedBuffer<std::int32_t> table_;
  std::vector<Word<W>, TrackedAllocator<Word<W>>> keys_;
};

}  // namespace brevot
