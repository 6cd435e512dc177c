// \brief What the unate recursive tautology and complement share: a buffer
// of cubes and of wanted outputs for each level of the recursion (kept from
// one run to the next, so a run of them allocates only while they grow), the
// split of the cubes by an input or by a half of the outputs, and the choice
// of the input to split on.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

#include "model/cube_set.hpp"
#include "model/cube_words.hpp"

namespace brevot::model::detail {

class UnateRecursion {
 public:
  explicit UnateRecursion(const Shape& s)
      : s_(s),
        w_(s.words),
        iw_(s.input_words),
        levels_(s.inputs + s.outputs + 2),
        wanted_(s.inputs + s.outputs + 2),
        first_(s.inputs + s.outputs + 2),
        or_(s.words),
        zero_(s.input_words),
        one_(s.input_words) {}

  /// Clears the level-0 buffer, to be filled with the cubes (none empty).
  std::vector<Word>& start() {
    levels_[0].clear();
    return levels_[0];
  }
  /// `start`, then the cubes of `f` that are not empty.
  void load(const CubeSet& f) {
    std::vector<Word>& buf = start();
    for (std::size_t i = 0; i < f.size(); ++i)
      if (!is_empty(s_, f[i])) buf.insert(buf.end(), f[i], f[i] + w_);
  }
  /// Appends to the level-0 buffer the cofactor by `c` of each cube of `f`
  /// but cube `skip` that meets `c` (made free where `c` fixes an input, and
  /// set in every output outside `c`); false, at once, when one of them
  /// contains `c`.
  bool add_cofactors(const CubeSet& f, const Word* c, std::size_t skip = CubeSet::npos) {
    std::vector<Word>& buf = levels_[0];
    const Word* full = s_.full().data();
    for (std::size_t i = 0; i < f.size(); ++i) {
      const Word* p = f[i];
      if (i == skip || !intersects(s_, p, c)) continue;
      if (contains(s_, p, c)) return false;
      const std::size_t at = buf.size();
      buf.resize(at + w_);
      for (unsigned k = 0; k < w_; ++k) buf[at + k] = p[k] | (full[k] & ~c[k]);
    }
    return true;
  }

 protected:
  /// Level `depth + 1`: the cubes of level `depth` (its first `n`) that hold
  /// side `side` of input j (its field `field` in word `jw`), made free in
  /// j, with the same wanted outputs. Returns how many.
  std::size_t input_half(unsigned depth, std::size_t n, unsigned jw, Word field, Word side) {
    const Word* f = levels_[depth].data();
    std::vector<Word>& next = levels_[depth + 1];
    next.resize(n * w_);
    Word* g = next.data();
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      if ((c[jw] & side) == 0) continue;
      Word* d = g + m * w_;
      std::copy_n(c, w_, d);
      d[jw] |= field;
      ++m;
    }
    wanted_[depth + 1] = wanted_[depth];
    return m;
  }

  /// Sets `first_[depth]` to the first half (the only one when there is
  /// one) of the wanted outputs of level `depth` that some of its first `n`
  /// cubes does not feed; false when every cube feeds every wanted output.
  bool first_output_half(unsigned depth, std::size_t n) {
    const unsigned ow = w_ - iw_;
    const Word* f = levels_[depth].data();
    const std::vector<Word>& wanted = wanted_[depth];
    std::vector<Word>& first = first_[depth];
    first.assign(wanted.begin(), wanted.end());
    for (std::size_t i = 0; i < n; ++i)
      for (unsigned k = 0; k < ow; ++k) first[k] &= f[i * w_ + iw_ + k];
    unsigned active = 0;
    for (unsigned k = 0; k < ow; ++k) {
      first[k] = wanted[k] & ~first[k];
      active += bits(first[k]);
    }
    if (active == 0) return false;
    unsigned take = active == 1 ? 1 : active / 2;
    for (unsigned k = 0; k < ow; ++k) {
      Word m = first[k], keep = 0;
      while (m != 0 && take > 0) {
        keep |= m & (~m + 1);
        m &= m - 1;
        --take;
      }
      first[k] = keep;
    }
    return true;
  }

  /// Level `depth + 1` for half `h` of the outputs `first_output_half`
  /// chose (0: those, 1: the other wanted outputs), which it wants: the
  /// cubes of level `depth` (its first `n`) that feed some of them, made to
  /// feed every other output. Returns how many.
  std::size_t output_half(unsigned depth, std::size_t n, int h) {
    const Word* full = s_.full().data();
    const unsigned ow = w_ - iw_;
    const Word* f = levels_[depth].data();
    const std::vector<Word>& wanted = wanted_[depth];
    const std::vector<Word>& first = first_[depth];
    std::vector<Word>& half = wanted_[depth + 1];
    half.resize(ow);
    for (unsigned k = 0; k < ow; ++k) half[k] = h == 0 ? first[k] : wanted[k] & ~first[k];
    std::vector<Word>& next = levels_[depth + 1];
    next.resize(n * w_);
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      Word meets = 0;
      for (unsigned k = 0; k < ow; ++k) meets |= c[iw_ + k] & half[k];
      if (meets == 0) continue;
      Word* d = next.data() + m * w_;
      std::copy_n(c, w_, d);
      for (unsigned k = 0; k < ow; ++k) d[iw_ + k] |= full[iw_ + k] & ~half[k];
      ++m;
    }
    return m;
  }

  /// The input to split the first `n` cubes of `f` on, among the inputs of
  /// `candidates(k)` (low bits of input word k): a binate one (fixed both
  /// ways) first, then the one fixed in the most cubes, then the most even
  /// split.
  template <class Candidates>
  unsigned pick(const Word* f, std::size_t n, Candidates candidates) {
    counts_.reset(iw_, n);
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      for (unsigned k = 0; k < iw_; ++k) counts_.add(k, c[k], candidates(k));
    }
    unsigned best = 0, best_total = 0, best_skew = 0;
    bool best_binate = false, found = false;
    for (unsigned k = 0; k < iw_; ++k) {
      Word m = candidates(k);
      while (m != 0) {
        const unsigned j = k * 32 + static_cast<unsigned>(std::countr_zero(m)) / 2;
        const unsigned n0 = counts_.zeros_of(j), n1 = counts_.ones_of(j);
        const bool binate = n0 != 0 && n1 != 0;
        const unsigned total = n0 + n1;
        const unsigned skew = n0 > n1 ? n0 - n1 : n1 - n0;
        if (!found || binate > best_binate ||
            (binate == best_binate && (total > best_total || (total == best_total && skew < best_skew)))) {
          found = true;
          best = j;
          best_binate = binate;
          best_total = total;
          best_skew = skew;
        }
        m &= m - 1;
      }
    }
    return best;
  }

  const Shape s_;
  const unsigned w_, iw_;
  // Per level: the cubes; the outputs the caller uses (the cubes feed every
  // other one), and the first half of them when the level splits the outputs.
  std::vector<std::vector<Word>> levels_, wanted_, first_;
  // Scratch for one level at a time (not needed across a recursive call).
  std::vector<Word> or_, zero_, one_;
  LiteralCounts counts_;
};

}  // namespace brevot::model::detail
