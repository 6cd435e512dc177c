// The unate recursive tautology test, and the containment tests built on it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/algebra.hpp"
#include "model/cube_words.hpp"

namespace brevot::model {
namespace {

using detail::fixed;
using detail::ones;
using detail::zeros;

/// One tautology test at a time over cubes of one shape. Each level of the
/// recursion owns a buffer that is kept between tests, so a run of tests
/// allocates only while its buffers grow.
class Tautology {
 public:
  explicit Tautology(const Shape& s)
      : s_(s),
        w_(s.words),
        iw_(s.input_words),
        levels_(s.inputs + 1),
        or_(s.words),
        zero_(s.input_words),
        one_(s.input_words),
        count0_(s.inputs),
        count1_(s.inputs) {}

  /// Clears the level-0 buffer, to be filled with the cubes to test (none empty).
  std::vector<Word>& start() {
    levels_[0].clear();
    return levels_[0];
  }
  bool run() { return w_ != 0 && solve(0, levels_[0].size() / w_); }

 private:
  bool solve(unsigned depth, std::size_t n);
  unsigned pick(const Word* f, std::size_t n);

  const Shape& s_;
  const unsigned w_, iw_;
  std::vector<std::vector<Word>> levels_;
  // Scratch for one level at a time (not needed across a recursive call).
  std::vector<Word> or_, zero_, one_;
  std::vector<unsigned> count0_, count1_;
};

bool Tautology::solve(unsigned depth, std::size_t n) {
  Word* f = levels_[depth].data();
  const Word* full = s_.full().data();
  const double needed = s_.outputs == 0 ? 1.0 : static_cast<double>(s_.outputs);
  for (;;) {
    if (n == 0) return false;
    std::fill(or_.begin(), or_.end(), 0);
    std::fill(zero_.begin(), zero_.end(), 0);
    std::fill(one_.begin(), one_.end(), 0);
    // Share of the space the cubes hold, counted with overlaps: less than
    // the whole means some minterm is missing.
    double share = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      Word differs = 0;
      int lits = 0;
      for (unsigned k = 0; k < iw_; ++k) {
        const Word w = c[k];
        differs |= w ^ full[k];
        or_[k] |= w;
        zero_[k] |= zeros(w);
        one_[k] |= ones(w);
        lits += std::popcount(fixed(w));
      }
      int outs = 0;
      for (unsigned k = iw_; k < w_; ++k) {
        differs |= c[k] ^ full[k];
        or_[k] |= c[k];
        outs += std::popcount(c[k]);
      }
      if (differs == 0) return true;
      share += std::ldexp(s_.outputs == 0 ? 1.0 : outs, -lits);
    }
    for (unsigned k = 0; k < w_; ++k)
      if (or_[k] != full[k]) return false;
    if (share < needed * (1 - 1e-9)) return false;

    // Unate reduction: where an input appears in one polarity only, the
    // cubes that fix it hold nothing the free cubes' cofactor lacks.
    Word any_unate = 0, any_binate = 0;
    for (unsigned k = 0; k < iw_; ++k) {
      const Word binate = zero_[k] & one_[k];
      const Word unate = zero_[k] ^ one_[k];
      zero_[k] = unate;
      one_[k] = binate;
      any_unate |= unate;
      any_binate |= binate;
    }
    if (any_unate != 0) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const Word* c = f + i * w_;
        Word hit = 0;
        for (unsigned k = 0; k < iw_; ++k) hit |= fixed(c[k]) & zero_[k];
        if (hit != 0) continue;
        if (kept != i) std::copy_n(c, w_, f + kept * w_);
        ++kept;
      }
      n = kept;
      continue;
    }
    // Every cube is free in every input, and together they hold every output.
    if (any_binate == 0) return true;

    const unsigned j = pick(f, n);
    const unsigned jw = detail::word_of(j);
    const Word field = detail::field_of(j);
    std::vector<Word>& next = levels_[depth + 1];
    for (const Word side : {field & detail::kLow, field & ~detail::kLow}) {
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
      if (!solve(depth + 1, m)) return false;
    }
    return true;
  }
}

// The most binate input (one_ holds the binate inputs): fixed in the most
// cubes, then the most even split.
unsigned Tautology::pick(const Word* f, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Word* c = f + i * w_;
    for (unsigned k = 0; k < iw_; ++k) {
      Word m = fixed(c[k]) & one_[k];
      const Word z = zeros(c[k]);
      while (m != 0) {
        const unsigned b = static_cast<unsigned>(std::countr_zero(m));
        const unsigned j = k * 32 + b / 2;
        if ((z >> b) & 1u)
          ++count0_[j];
        else
          ++count1_[j];
        m &= m - 1;
      }
    }
  }
  unsigned best = 0, best_total = 0, best_skew = 0;
  bool found = false;
  for (unsigned k = 0; k < iw_; ++k) {
    Word m = one_[k];
    while (m != 0) {
      const unsigned j = k * 32 + static_cast<unsigned>(std::countr_zero(m)) / 2;
      const unsigned total = count0_[j] + count1_[j];
      const unsigned skew = count0_[j] > count1_[j] ? count0_[j] - count1_[j] : count1_[j] - count0_[j];
      if (!found || total > best_total || (total == best_total && skew < best_skew)) {
        found = true;
        best = j;
        best_total = total;
        best_skew = skew;
      }
      count0_[j] = count1_[j] = 0;
      m &= m - 1;
    }
  }
  return best;
}

void check_shapes(const Shape& a, const Shape& b, const char* what) {
  if (!(a == b)) throw std::invalid_argument(std::string(what) + ": cubes of different shapes");
}

// Loads the cofactor of `f` by `c` into `t`; false when a cube of `f`
// contains `c` (nothing left to test).
bool load_cofactor(Tautology& t, const CubeSet& f, const Word* c) {
  const Shape& s = f.shape();
  std::vector<Word>& buf = t.start();
  const Word* full = s.full().data();
  for (std::size_t i = 0; i < f.size(); ++i) {
    const Word* p = f[i];
    if (!intersects(s, p, c)) continue;
    if (contains(s, p, c)) return false;
    const std::size_t at = buf.size();
    buf.resize(at + s.words);
    for (unsigned k = 0; k < s.words; ++k) buf[at + k] = p[k] | (full[k] & ~c[k]);
  }
  return true;
}

}  // namespace

bool tautology(const CubeSet& f) {
  const Shape& s = f.shape();
  Tautology t(s);
  std::vector<Word>& buf = t.start();
  for (std::size_t i = 0; i < f.size(); ++i)
    if (!is_empty(s, f[i])) buf.insert(buf.end(), f[i], f[i] + s.words);
  return t.run();
}

bool covers(const CubeSet& f, const Word* c) {
  const Shape& s = f.shape();
  if (s.words == 0 || is_empty(s, c)) return true;
  Tautology t(s);
  return !load_cofactor(t, f, c) || t.run();
}

bool covers(const CubeSet& f, const CubeSet& g) {
  check_shapes(f.shape(), g.shape(), "covers");
  const Shape& s = f.shape();
  if (s.words == 0) return true;
  Tautology t(s);
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (is_empty(s, g[i])) continue;
    if (load_cofactor(t, f, g[i]) && !t.run()) return false;
  }
  return true;
}

}  // namespace brevot::model
