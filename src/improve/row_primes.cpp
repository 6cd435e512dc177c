// \brief Multi-output primes by recursive splitting on inputs, then on outputs.
#include "improve/row_primes.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

#include "model/cube_words.hpp"

namespace brevot::improve {

namespace {

using model::CubeSet;
using model::Shape;
using model::Word;

using model::detail::inputs_contain;
using model::detail::inputs_meet;
using model::detail::kLow;

// Recursive prime search. `work_` accumulates across every call and is never reset, so
// `most_work_` bounds the whole search, not one level. `s_` and `deadline_` are references, so the
// Shape and the Deadline must outlive the finder.
class PrimeFinder {
 public:
  PrimeFinder(const Shape& s, std::size_t most, std::uint64_t most_work, const runtime::Deadline& deadline)
      : s_(s), most_(most), most_work_(most_work), deadline_(deadline) {}

  /// The primes of `f`, whose cubes feed only the outputs of `outs` (output words).
  CubeSet primes(CubeSet f, const std::vector<Word>& outs) {
    // The deadline is checked once on entry to every recursive call.
    deadline_.check();
    // Reducing first means the size test and the one-prime test below see only maximal, distinct
    // cubes.
    keep_maximal(f);
    if (f.size() <= 1) return f;
    // A cube free in every input and feeding every output of `outs` is the one prime.
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (free_everywhere(f[i]) && feeds_all(f[i], outs)) {
        CubeSet one(s_);
        one.add(f[i]);
        return one;
      }
    }
    const int j = most_binate(f);
    if (j >= 0) return split_input(f, static_cast<unsigned>(j), outs);
    // With no binate input and at most one output, the maximal cubes kept on entry are already the
    // primes.
    if (output_total(outs) <= 1) return f;  // unate, one output: its maximal cubes
    return split_outputs(f, outs);
  }

 private:
  // `full(i)` is the pattern of word i with every input free. The cube is free everywhere only if
  // each input word equals it.
  bool free_everywhere(const Word* c) const {
    for (unsigned i = 0; i < s_.input_words; ++i) {
      if (c[i] != s_.full(i)) return false;
    }
    return true;
  }
  bool feeds_all(const Word* c, const std::vector<Word>& outs) const {
    for (unsigned i = 0; i < outs.size(); ++i) {
      // An output bit in `outs` that is missing from the cube's output word means the cube does
      // not feed that output.
      if ((outs[i] & ~c[s_.input_words + i]) != 0) return false;
    }
    return true;
  }
  static unsigned output_total(const std::vector<Word>& outs) {
    unsigned n = 0;
    for (Word w : outs) n += static_cast<unsigned>(std::popcount(w));
    return n;
  }

  /// The input with literals of both values in most cubes; -1 when every input is unate.
  int most_binate(const CubeSet& f) const {
    std::vector<unsigned> zeros(s_.inputs, 0), ones(s_.inputs, 0);
    for (std::size_t i = 0; i < f.size(); ++i) {
      const Word* c = f[i];
      for (unsigned w = 0; w < s_.input_words; ++w) {
        // Each input takes two bits, 32 inputs per word. A field with only its low bit set is the
        // literal 0, and one with only its high bit set is the literal 1.
        Word z = c[w] & ~(c[w] >> 1) & kLow;  // fields 01
        Word o = (c[w] >> 1) & ~c[w] & kLow;  // fields 10
        while (z) {
          // The bit position divided by 2 gives the field within the word. For example, bit 6 of
          // word w counts for input w*32+3.
          ++zeros[w * 32 + static_cast<unsigned>(std::countr_zero(z)) / 2];
          z &= z - 1;
        }
        while (o) {
          ++ones[w * 32 + static_cast<unsigned>(std::countr_zero(o)) / 2];
          o &= o - 1;
        }
      }
    }
    int best = -1;
    unsigned best_total = 0, best_min = 0;
    for (unsigned j = 0; j < s_.inputs; ++j) {
      if (zeros[j] == 0 || ones[j] == 0) continue;
      const unsigned total = zeros[j] + ones[j], low = std::min(zeros[j], ones[j]);
      // The same rule as the binate choice for single outputs: the most literals first, then the
      // larger of the two literal counts' minimum.
      if (best < 0 || total > best_total || (total == best_total && low > best_min)) {
        best = static_cast<int>(j);
        best_total = total;
        best_min = low;
      }
    }
    return best;
  }

  CubeSet split_input(const CubeSet& f, unsigned j, const std::vector<Word>& outs) {
    const unsigned w = j / 32;
    const Word field = Word{3} << (2 * (j % 32));
    CubeSet half[2] = {CubeSet(s_), CubeSet(s_)};
    for (std::size_t i = 0; i < f.size(); ++i) {
      const Word v = f[i][w] & field;
      for (int b = 0; b < 2; ++b) {
        const Word bit = Word{1} << (2 * (j % 32) + static_cast<unsigned>(b));
        // A cube goes to half b when bit b of input j's field is set, so a free input sends the
        // cube to both halves. The copy then has j made free, giving the cofactor.
        if ((v & bit) == 0) continue;
        Word* d = half[b].add();
        std::copy_n(f[i], s_.words, d);
        d[w] |= field;
      }
    }
    const CubeSet p0 = primes(std::move(half[0]), outs);
    const CubeSet p1 = primes(std::move(half[1]), outs);
    CubeSet out(s_);
    auto contained_in_any = [&](const Word* c, const CubeSet& in) {
      for (std::size_t i = 0; i < in.size(); ++i) {
        if (model::contains(s_, in[i], c)) return true;
      }
      return false;
    };
    // Charges the two containment passes below, each of which compares up to every pair.
    spend(2 * p0.size() * p1.size());
    for (std::size_t i = 0; i < p0.size(); ++i) {
      // A prime inside a prime of the other half reappears with j free as their intersection in
      // `add_products`, so only the uncontained primes take the literal.
      if (contained_in_any(p0[i], p1)) continue;
      Word* d = out.add();
      std::copy_n(p0[i], s_.words, d);
      // Clearing bit 2 of the field leaves the literal 0 on j for half-0 primes. Clearing bit 1 at
      // the other loop leaves the literal 1.
      d[w] &= ~(Word{2} << (2 * (j % 32)));
    }
    for (std::size_t i = 0; i < p1.size(); ++i) {
      if (contained_in_any(p1[i], p0)) continue;
      Word* d = out.add();
      std::copy_n(p1[i], s_.words, d);
      d[w] &= ~(Word{1} << (2 * (j % 32)));
    }
    add_products(
        out, p0, p1, [&](const Word* a, const Word* b) { return model::intersects(s_, a, b); },
        [&](const Word* a, const Word* b, Word* t) { model::intersect(s_, a, b, t); });
    return out;
  }

  CubeSet split_outputs(const CubeSet& f, const std::vector<Word>& outs) {
    // The first half of the outputs in `outs`, and the rest.
    std::vector<Word> first(outs.size(), 0), second = outs;
    // The first half takes the lowest floor(total/2) output bits in word order. With outs
    // {0b1011}, total 3 and want 1, first is 0b0001 and second is 0b1010.
    unsigned want = output_total(outs) / 2;
    for (unsigned i = 0; i < outs.size() && want > 0; ++i) {
      Word x = outs[i];
      while (x && want > 0) {
        // `x & (~x + 1)` isolates the lowest set bit of x.
        const Word bit = x & (~x + 1);
        first[i] |= bit;
        second[i] &= ~bit;
        x &= x - 1;
        --want;
      }
    }
    CubeSet part[2] = {CubeSet(s_), CubeSet(s_)};
    const std::vector<Word>* masks[2] = {&first, &second};
    for (std::size_t i = 0; i < f.size(); ++i) {
      for (int h = 0; h < 2; ++h) {
        Word any = 0;
        // A cube joins each part whose outputs it feeds, with its output bits trimmed to that
        // part's mask.
        for (unsigned k = 0; k < outs.size(); ++k) any |= f[i][s_.input_words + k] & (*masks[h])[k];
        if (any == 0) continue;
        Word* d = part[h].add();
        std::copy_n(f[i], s_.words, d);
        for (unsigned k = 0; k < outs.size(); ++k) d[s_.input_words + k] &= (*masks[h])[k];
      }
    }
    const CubeSet pa = primes(std::move(part[0]), first);
    const CubeSet pb = primes(std::move(part[1]), second);
    CubeSet out(s_);
    // The halves' outputs are disjoint, so a prime whose input part lies inside one from the other
    // half is contained in their product (same inputs, united outputs) and is dropped.
    auto input_inside_any = [&](const Word* c, const CubeSet& in) {
      for (std::size_t i = 0; i < in.size(); ++i) {
        if (inputs_contain(s_, in[i], c)) return true;
      }
      return false;
    };
    spend(2 * pa.size() * pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
      if (!input_inside_any(pa[i], pb)) out.add(pa[i]);
    }
    for (std::size_t i = 0; i < pb.size(); ++i) {
      if (!input_inside_any(pb[i], pa)) out.add(pb[i]);
    }
    add_products(
        out, pa, pb, [&](const Word* a, const Word* b) { return inputs_meet(s_, a, b); },
        [&](const Word* a, const Word* b, Word* t) {
          // The product intersects the input parts and unites the output parts.
          for (unsigned i = 0; i < s_.input_words; ++i) t[i] = a[i] & b[i];
          for (unsigned i = s_.input_words; i < s_.words; ++i) t[i] = a[i] | b[i];
        });
    return out;
  }

  /// Adds to `out` the maximal cubes `make` forms of every pair of `a` and
  /// `b` that `meet` accepts; throws when `out` grows beyond the most primes.
  template <class Meet, class Make>
  void add_products(CubeSet& out, const CubeSet& a, const CubeSet& b, Meet meet, Make make) {
    // Products collect apart from `out`. Once they pass 4 × `most_` they are reduced to their
    // maximal cubes, and if more than `most_` remain the search stops with TooLarge.
    CubeSet both(s_);
    std::vector<Word> t(s_.words);
    for (std::size_t i = 0; i < a.size(); ++i) {
      deadline_.check();
      for (std::size_t k = 0; k < b.size(); ++k) {
        if (!meet(a[i], b[k])) continue;
        make(a[i], b[k], t.data());
        both.add(t.data());
        if (both.size() > 4 * most_) shrink(both);
      }
    }
    keep_maximal(both);
    out.append(both);
    // The bound applies to the whole result of this level: the kept primes of both halves plus the
    // products.
    if (out.size() > most_) throw TooLarge{};
  }

  /// Keeps the maximal cubes of a growing set; throws when even those are too many.
  void shrink(CubeSet& f) {
    keep_maximal(f);
    if (f.size() > most_) throw TooLarge{};
  }

  /// Keeps one of each cube not contained in another, in a deterministic order.
  void keep_maximal(CubeSet& f) {
    const std::size_t n = f.size();
    if (n < 2) return;
    // Most bits first, then by words (the first held in the key): larger
    // cubes come before the cubes they may contain.
    struct Key {
      unsigned bits;
      Word first;
      std::uint32_t index;
    };
    std::vector<Key> order(n);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned b = 0;
      for (unsigned k = 0; k < s_.words; ++k) b += model::detail::bits(f[i][k]);
      order[i] = {b, f[i][0], static_cast<std::uint32_t>(i)};
    }
    const unsigned words = s_.words;
    std::sort(order.begin(), order.end(), [&](const Key& x, const Key& y) {
      if (x.bits != y.bits) return x.bits > y.bits;
      if (x.first != y.first) return x.first < y.first;
      const Word* a = f[x.index];
      const Word* b = f[y.index];
      // The remaining words break ties, so the order is deterministic and equal cubes end up
      // adjacent.
      return std::lexicographical_compare(a + 1, a + words, b + 1, b + words);
    });
    CubeSet kept(s_);
    std::size_t steps = 0;
    for (std::size_t idx = 0; idx < n; ++idx) {
      const Word* c = f[order[idx].index];
      // Equal cubes are adjacent after the sort, so comparing with the previous one drops
      // duplicates.
      if (idx > 0 && model::equal(s_, c, f[order[idx - 1].index])) continue;
      const std::size_t held = kept.size();
      bool inside = false;
      // `q` walks the kept cubes as one block, stepping `words` apart for each cube.
      const Word* q = held ? kept[0] : nullptr;
      for (std::size_t k = 0; k < held && !inside; ++k, q += words) {
        Word outside = 0;
        // c lies inside q exactly when c has no bit that q lacks.
        for (unsigned i = 0; i < words; ++i) outside |= c[i] & ~q[i];
        inside = outside == 0;
      }
      steps += held;
      if (steps > (std::size_t{1} << 22)) {
        // Large passes report their work and check the deadline every 1 << 22 comparisons. The
        // remainder is charged once the pass ends.
        spend(steps);
        steps = 0;
        deadline_.check();
      }
      if (!inside) kept.add(c);
    }
    spend(steps);
    f = std::move(kept);
  }

  /// Counts steps of work; throws past the bound.
  void spend(std::uint64_t steps) {
    work_ += steps;
    if (work_ > most_work_) throw TooLarge{};
  }

  const Shape& s_;
  std::size_t most_;
  std::uint64_t most_work_;
  std::uint64_t work_ = 0;
  const runtime::Deadline& deadline_;
};

}  // namespace

model::CubeSet multi_output_primes(const model::CubeSet& f, std::size_t most,
                                   const runtime::Deadline& deadline, std::uint64_t most_work) {
  const Shape& s = f.shape();
  CubeSet cubes(s);
  for (std::size_t i = 0; i < f.size(); ++i) {
    // Cubes holding no minterm are left out before the search.
    if (!model::is_empty(s, f[i])) cubes.add(f[i]);
  }
  // At the top level every output of the shape is in play, taken from the output words of the full
  // cube.
  std::vector<Word> outs(s.full().begin() + s.input_words, s.full().end());
  PrimeFinder finder(s, most, most_work, deadline);
  return finder.primes(std::move(cubes), outs);
}

}  // namespace brevot::improve
