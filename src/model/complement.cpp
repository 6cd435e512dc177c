// The unate recursive complement, and the sharp built on it.
#include <algorithm>
#include <bit>
#include <vector>

#include "model/algebra.hpp"
#include "model/cube_words.hpp"
#include "model/unate_recursion.hpp"

namespace brevot::model {
namespace {

using detail::fixed;
using detail::ones;
using detail::zeros;

/// Words compared at most by the pairwise containment check of one merge.
constexpr double kMergePairWords = 4e6;
/// From this many pairs on, the containment check of a merge goes by columns.
constexpr double kColumnPairs = 4096;

/// One complement at a time over cubes of one shape; the buffers of each
/// level of the recursion are kept between runs.
class Complement : public detail::UnateRecursion {
 public:
  /// Thrown when a list of cubes would grow past the bound.
  struct TooLarge {};

  /// `max_cubes` bounds every list of cubes the recursion builds.
  Complement(const Shape& s, const runtime::Deadline& deadline, std::size_t max_cubes = CubeSet::npos)
      : UnateRecursion(s),
        max_words_(max_cubes >= CubeSet::npos / (s.words + 1) ? CubeSet::npos : max_cubes * s.words),
        deadline_(deadline),
        low_(s.inputs + s.outputs + 2),
        high_(s.inputs + s.outputs + 2) {}

  /// Appends the complement of the loaded cubes to `out`.
  void run(std::vector<Word>& out) {
    wanted_[0].assign(s_.full().begin() + iw_, s_.full().end());
    solve(0, levels_[0].size() / w_, out);
  }

 private:
  void solve(unsigned depth, std::size_t n, std::vector<Word>& out);
  void de_morgan(const Word* c, const Word* wanted, std::vector<Word>& out) const;
  bool split_outputs(unsigned depth, std::size_t n, std::vector<Word>& out);
  void merge_outputs(const std::vector<Word>& low, const std::vector<Word>& high, unsigned depth,
                     std::vector<Word>& out);
  void merge(const std::vector<Word>& low, const std::vector<Word>& high, unsigned j, std::vector<Word>& out);
  void mark_inside(const std::vector<Word>& low, const std::vector<Word>& high, std::size_t n0,
                   std::size_t n1);
  Word* grow(std::vector<Word>& out) const {
    if (out.size() >= max_words_) throw TooLarge{};
    out.resize(out.size() + w_);
    return out.data() + out.size() - w_;
  }

  const std::size_t max_words_;
  const runtime::Deadline& deadline_;
  unsigned calls_ = 0;
  // Per level: the complements of the two halves of the split. The wanted
  // outputs of a level are those whose complement the caller uses (the
  // others it drops, or they are wholly in the complement already).
  std::vector<std::vector<Word>> low_, high_;
  std::vector<std::size_t> order_;
  std::vector<char> mark_;
};

// The complement of one cube that is not the universe, on the `wanted`
// outputs: for each input it fixes, the universe with that input inverted;
// when it misses some wanted outputs, the universe on those.
void Complement::de_morgan(const Word* c, const Word* wanted, std::vector<Word>& out) const {
  const Word* full = s_.full().data();
  for (unsigned k = 0; k < iw_; ++k) {
    Word m = fixed(c[k]);
    while (m != 0) {
      const unsigned b = static_cast<unsigned>(std::countr_zero(m));
      const Word field = Word{3} << b;
      Word* d = grow(out);
      std::copy_n(full, iw_, d);
      std::copy_n(wanted, w_ - iw_, d + iw_);
      d[k] = (full[k] & ~field) | (~c[k] & field);
      m &= m - 1;
    }
  }
  Word missing = 0;
  for (unsigned k = iw_; k < w_; ++k) missing |= wanted[k - iw_] & ~c[k];
  if (missing != 0) {
    Word* d = grow(out);
    std::copy_n(full, iw_, d);
    for (unsigned k = iw_; k < w_; ++k) d[k] = wanted[k - iw_] & ~c[k];
  }
}

void Complement::solve(unsigned depth, std::size_t n, std::vector<Word>& out) {
  if ((++calls_ & 63u) == 0) deadline_.check();
  Word* f = levels_[depth].data();
  const Word* full = s_.full().data();
  // The outputs the caller uses; every cube made here feeds only those.
  std::vector<Word>& wanted = wanted_[depth];
  for (;;) {
    if (n == 0) {
      Word* d = grow(out);
      std::copy_n(full, iw_, d);
      std::copy_n(wanted.data(), w_ - iw_, d + iw_);
      return;
    }
    std::fill(or_.begin(), or_.end(), 0);
    std::fill(zero_.begin(), zero_.end(), 0);
    std::fill(one_.begin(), one_.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      Word differs = 0;
      for (unsigned k = 0; k < iw_; ++k) {
        const Word w = c[k];
        differs |= w ^ full[k];
        or_[k] |= w;
        zero_[k] |= zeros(w);
        one_[k] |= ones(w);
      }
      for (unsigned k = iw_; k < w_; ++k) {
        differs |= c[k] ^ full[k];
        or_[k] |= c[k];
      }
      if (differs == 0) return;  // a universe cube: nothing is left outside
    }
    if (n == 1) {
      de_morgan(f, wanted.data(), out);
      return;
    }
    // Every cube lies in the supercube s: the complement is the outside of
    // s and the complement of the cofactor by s (which is free where s is
    // fixed, so it meets F only inside s).
    bool inside = false;
    for (unsigned k = 0; k < w_; ++k) inside |= or_[k] != full[k];
    if (inside) {
      de_morgan(or_.data(), wanted.data(), out);
      for (unsigned k = iw_; k < w_; ++k) wanted[k - iw_] &= or_[k];
      for (std::size_t i = 0; i < n; ++i) {
        Word* c = f + i * w_;
        for (unsigned k = 0; k < w_; ++k) c[k] |= full[k] & ~or_[k];
      }
      continue;
    }
    // Outputs some cube does not feed: split the outputs in two, so that
    // each half is complemented without the other's cubes.
    if (split_outputs(depth, n, out)) return;
    Word any = 0;
    for (unsigned k = 0; k < iw_; ++k) any |= zero_[k] | one_[k];
    // Every cube free in every input, and together they feed every output.
    if (any == 0) return;
    break;
  }

  const unsigned j = pick(f, n, [&](unsigned k) { return zero_[k] | one_[k]; });
  const unsigned jw = detail::word_of(j);
  const Word field = detail::field_of(j);
  std::vector<Word>* halves[2] = {&low_[depth], &high_[depth]};
  const Word sides[2] = {field & detail::kLow, field & ~detail::kLow};
  for (int h = 0; h < 2; ++h) {
    const std::size_t m = input_half(depth, n, jw, field, sides[h]);
    halves[h]->clear();
    solve(depth + 1, m, *halves[h]);
  }
  merge(*halves[0], *halves[1], j, out);
}

// When some wanted output is missing from some cube: the complement of each
// half A, B of the wanted outputs, from the cubes feeding that half (made to
// feed every other output, which the half does not want), then restricted
// to the half.
bool Complement::split_outputs(unsigned depth, std::size_t n, std::vector<Word>& out) {
  if (s_.outputs < 2 || !first_output_half(depth, n)) return false;
  std::vector<Word>* halves[2] = {&low_[depth], &high_[depth]};
  for (int h = 0; h < 2; ++h) {
    const std::size_t m = output_half(depth, n, h);
    halves[h]->clear();
    solve(depth + 1, m, *halves[h]);
  }
  merge_outputs(*halves[0], *halves[1], depth, out);
  return true;
}

// Restricts each half's complement to its outputs, and makes one cube of
// a cube of each half with equal inputs.
void Complement::merge_outputs(const std::vector<Word>& low, const std::vector<Word>& high, unsigned depth,
                               std::vector<Word>& out) {
  const Word* first = first_[depth].data();
  const Word* wanted = wanted_[depth].data();
  const unsigned ow = w_ - iw_;
  const std::size_t start = out.size() / w_;
  for (int h = 0; h < 2; ++h) {
    const std::vector<Word>& half = h == 0 ? low : high;
    for (std::size_t at = 0; at < half.size(); at += w_) {
      Word any = 0;
      Word* d = grow(out);
      std::copy_n(half.data() + at, iw_, d);
      for (unsigned k = 0; k < ow; ++k) {
        d[iw_ + k] = half[at + iw_ + k] & (h == 0 ? first[k] : wanted[k] & ~first[k]);
        any |= d[iw_ + k];
      }
      if (any == 0) out.resize(out.size() - w_);
    }
  }
  // A cube of one half and a cube of the other with the same inputs become
  // one cube (two cubes of one half are left apart: joined, they might hold
  // a third).
  const std::size_t n = out.size() / w_ - start;
  std::size_t n0 = 0;
  for (std::size_t at = 0; at < low.size(); at += w_) {
    Word any = 0;
    for (unsigned k = 0; k < ow; ++k) any |= low[at + iw_ + k] & first[k];
    n0 += any != 0;
  }
  if (n0 == 0 || n0 == n) return;
  Word* base = out.data() + start * w_;
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = i;
  const auto less = [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(base + a * w_, base + a * w_ + iw_, base + b * w_,
                                        base + b * w_ + iw_);
  };
  mark_.assign(n, 1);
  bool merged = false;
  detail::pair_equal(order_, n0, less, [&](std::size_t a, std::size_t b) {
    Word* x = base + a * w_;
    const Word* y = base + b * w_;
    for (unsigned k = iw_; k < w_; ++k) x[k] |= y[k];
    mark_[b] = 0;
    merged = true;
  });
  if (!merged) return;
  std::size_t to = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!mark_[i]) continue;
    if (to != i) std::copy_n(base + i * w_, w_, base + to * w_);
    ++to;
  }
  out.resize((start + to) * w_);
}

// x'·low + x·high, where neither half depends on x. Of two equal cubes
// one stays, free in x. A cube of one half inside a cube of the other is
// free in x too (looked for only while the halves are small enough for a
// check of every pair; beyond that they stay as they are).
void Complement::merge(const std::vector<Word>& low, const std::vector<Word>& high, unsigned j,
                       std::vector<Word>& out) {
  const std::size_t n0 = low.size() / w_, n1 = high.size() / w_;
  const unsigned jw = detail::word_of(j);
  const Word field = detail::field_of(j);
  // 0: keeps the literal, 1: free in x, 2: dropped (equal to a cube of the other half).
  mark_.assign(n0 + n1, 0);
  char* mark0 = mark_.data();
  char* mark1 = mark_.data() + n0;
  if (n0 != 0 && n1 != 0) {
    // Equal cubes: both halves sorted, walked side by side.
    order_.resize(n0 + n1);
    for (std::size_t i = 0; i < n0 + n1; ++i) order_[i] = i;
    const auto cube = [&](std::size_t i) {
      return i < n0 ? low.data() + i * w_ : high.data() + (i - n0) * w_;
    };
    const auto less = [&](std::size_t a, std::size_t b) {
      const Word *x = cube(a), *y = cube(b);
      return std::lexicographical_compare(x, x + w_, y, y + w_);
    };
    detail::pair_equal(order_, n0, less, [&](std::size_t a, std::size_t b) {
      mark0[a] = 2;
      mark1[b - n0] = 1;
    });
    const double pairs = static_cast<double>(n0) * static_cast<double>(n1);
    if (pairs * w_ <= kMergePairWords)
      detail::mark_inside(low.data(), n0, high.data(), n1, s_, mark0, mark1, pairs >= kColumnPairs,
                          deadline_);
  }
  for (std::size_t i1 = 0; i1 < n1; ++i1) {
    Word* d = grow(out);
    std::copy_n(high.data() + i1 * w_, w_, d);
    if (mark1[i1] == 0) d[jw] &= ~(field & detail::kLow);
  }
  for (std::size_t i0 = 0; i0 < n0; ++i0) {
    if (mark0[i0] == 2) continue;
    Word* d = grow(out);
    std::copy_n(low.data() + i0 * w_, w_, d);
    if (mark0[i0] == 0) d[jw] &= ~(field & ~detail::kLow);
  }
}

CubeSet to_set(const Shape& s, const std::vector<Word>& words) {
  CubeSet r(s);
  r.reserve(words.size() / (s.words == 0 ? 1 : s.words));
  for (std::size_t i = 0; i + s.words <= words.size() && s.words != 0; i += s.words) r.add(words.data() + i);
  return r;
}

}  // namespace

namespace detail {

void mark_inside(const Word* low, std::size_t n0, const Word* high, std::size_t n1, const Shape& s,
                 char* mark0, char* mark1, bool by_columns, const runtime::Deadline& deadline) {
  const unsigned w = s.words;
  if (!by_columns) {
    for (std::size_t i1 = 0; i1 < n1; ++i1) {
      if ((i1 & 255u) == 255u) deadline.check();
      if (mark1[i1] != 0) continue;
      const Word* c1 = high + i1 * w;
      for (std::size_t i0 = 0; i0 < n0; ++i0) {
        if (mark0[i0] == 2) continue;
        const Word* c0 = low + i0 * w;
        Word over = 0, under = 0;
        for (unsigned k = 0; k < w; ++k) {
          over |= c1[k] & ~c0[k];
          under |= c0[k] & ~c1[k];
        }
        if (over == 0) {
          mark1[i1] = 1;
          break;
        }
        if (under == 0) mark0[i0] = 1;
      }
    }
    return;
  }
  // By columns: per bit, the cubes of each half holding it, so that the
  // cubes of one half inside a cube c of the other are those outside the
  // columns of the bits c lacks. A cube of `high` is inside the first cube
  // of `low` that holds it; the cubes of `low` inside it before that one
  // are marked, as the check of every pair (which stops there) does.
  struct Buffers {
    std::vector<Word> columns0, columns1, pending, set;
    std::vector<std::size_t> first_inside;
  };
  Buffers& buffers = thread_buffer<Buffers>();
  std::vector<Word>&columns0 = buffers.columns0, &columns1 = buffers.columns1, &pending = buffers.pending,
  &set = buffers.set;
  std::vector<std::size_t>& first_inside = buffers.first_inside;
  const std::size_t sw0 = (n0 + 63) / 64, sw1 = (n1 + 63) / 64;
  const std::size_t bits = std::size_t{w} * 64;
  const Word* full = s.full().data();
  // Only the cubes the check of every pair looks at: of low, those not
  // dropped; of high, those not yet marked.
  auto build = [&](const Word* half, std::size_t n, std::size_t sw, const char* mark, char skip,
                   std::vector<Word>& columns) {
    columns.assign(bits * sw, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (mark[i] == skip) continue;
      const Word* c = half + i * w;
      for (unsigned k = 0; k < w; ++k)
        for (Word m = c[k]; m; m &= m - 1)
          columns[(k * 64 + static_cast<std::size_t>(std::countr_zero(m))) * sw + i / 64] |= Word{1}
                                                                                             << (i % 64);
    }
  };
  build(low, n0, sw0, mark0, 2, columns0);
  build(high, n1, sw1, mark1, 1, columns1);
  // `out` less the cubes of a half holding a bit `c` lacks.
  auto inside = [&](const Word* c, const std::vector<Word>& columns, std::size_t sw, Word* out) {
    for (unsigned k = 0; k < w; ++k)
      for (Word m = full[k] & ~c[k]; m; m &= m - 1) {
        const Word* column = columns.data() + (k * 64 + static_cast<std::size_t>(std::countr_zero(m))) * sw;
        for (std::size_t x = 0; x < sw; ++x) out[x] &= ~column[x];
      }
  };
  pending.assign(sw1, 0);
  bool any_pending = false;
  for (std::size_t i1 = 0; i1 < n1; ++i1)
    if (mark1[i1] == 0) pending[i1 / 64] |= Word{1} << (i1 % 64), any_pending = true;
  first_inside.assign(n1, n0);
  set.resize(std::max(sw0, sw1));
  for (std::size_t i0 = 0; i0 < n0 && any_pending; ++i0) {
    if ((i0 & 255u) == 255u) deadline.check();
    if (mark0[i0] == 2) continue;
    std::copy_n(pending.data(), sw1, set.data());
    inside(low + i0 * w, columns1, sw1, set.data());
    any_pending = false;
    for (std::size_t x = 0; x < sw1; ++x) {
      for (Word m = set[x]; m; m &= m - 1)
        first_inside[x * 64 + static_cast<std::size_t>(std::countr_zero(m))] = i0;
      pending[x] &= ~set[x];
      any_pending |= pending[x] != 0;
    }
  }
  for (std::size_t i1 = 0; i1 < n1; ++i1) {
    if ((i1 & 255u) == 255u) deadline.check();
    if (mark1[i1] != 0) continue;
    const std::size_t until = first_inside[i1];
    std::fill_n(set.data(), sw0, ~Word{0});
    inside(high + i1 * w, columns0, sw0, set.data());
    for (std::size_t x = 0; x < sw0 && x * 64 < until; ++x)
      for (Word m = set[x]; m; m &= m - 1) {
        const std::size_t i0 = x * 64 + static_cast<std::size_t>(std::countr_zero(m));
        if (i0 >= until) break;
        if (mark0[i0] != 2) mark0[i0] = 1;
      }
    if (until < n0) mark1[i1] = 1;
  }
}

}  // namespace detail

CubeSet complement(const CubeSet& f, const runtime::Deadline& deadline) {
  const Shape& s = f.shape();
  if (s.words == 0) return CubeSet(s);
  Complement c(s, deadline);
  c.load(f);
  std::vector<Word> out;
  c.run(out);
  return to_set(s, out);
}

bool complement(const CubeSet& f, std::size_t max_cubes, CubeSet& out, const runtime::Deadline& deadline) {
  const Shape& s = f.shape();
  if (s.words == 0) {
    out = CubeSet(s);
    return true;
  }
  Complement c(s, deadline, max_cubes);
  c.load(f);
  std::vector<Word> words;
  try {
    c.run(words);
  } catch (const Complement::TooLarge&) {
    return false;
  }
  out = to_set(s, words);
  return true;
}

CubeSet sharp(const CubeSet& a, const CubeSet& b, const runtime::Deadline& deadline) {
  const Shape& s = a.shape();
  if (!(b.shape() == s)) throw std::invalid_argument("sharp: cubes of different shapes");
  CubeSet result(s);
  if (s.words == 0) return result;
  Complement comp(s, deadline);
  std::vector<Word> out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Word* c = a[i];
    if (is_empty(s, c)) continue;
    // a_i # B = a_i ∩ complement(B cofactored by a_i); nothing when a cube of B holds a_i.
    comp.start();
    if (!comp.add_cofactors(b, c)) continue;
    out.clear();
    comp.run(out);
    for (std::size_t at = 0; at < out.size(); at += s.words) {
      Word* r = out.data() + at;
      intersect(s, r, c, r);
      if (!is_empty(s, r)) result.add(r);
    }
    deadline.check();
  }
  remove_contained(result);
  return result;
}

}  // namespace brevot::model
