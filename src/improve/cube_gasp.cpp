// \brief Last gasp: every cube reduced on its own against the others as they
// stand, the reduced cubes expanded to cover one another, and the primes
// that cover at least two of them offered to the irredundant cover.
//
// Super gasp: the same reduced cubes, each grown into every prime it lies in
// (as far as a bound on the search allows), all of them offered to the
// irredundant cover at once. A prime holding the reduced cube r keeps some
// of r's input literals; each OFF cube sharing an output with r must be kept
// off by one of them (an input where the two have opposite values), so the
// sets of literals kept that are minimal are the minimal hitting sets of
// those inputs, found by branching on the OFF cube with the fewest. The
// prime then feeds every output no OFF cube it meets feeds.
#include <algorithm>
#include <bit>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

namespace {

/// Every cube of a cover reduced on its own against the others as they stand.
struct ReducedEach {
  CubeSet cubes;
  std::vector<char> shrunk;  // cube i got smaller
};

ReducedEach reduce_each(const CubeSet& f, const CubeSet& dc, const runtime::Deadline& d, unsigned threads) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  ReducedEach r{CubeSet(s), std::vector<char>(n, 0)};
  r.cubes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) r.cubes.add();
  std::vector<char> use(n, 1);
  const CubeIndex index(f, dc);
  runtime::for_each_index(n, step_threads(n, threads), [&](std::size_t i) {
    d.check();
    r.shrunk[i] = reduced_cube(f, use, i, dc, r.cubes[i], d, &index) && !model::equal(s, r.cubes[i], f[i]);
  });
  return r;
}

/// Offers the candidates to the cover: each one no cube holds is added, the
/// irredundant cover of the whole taken, and kept when it costs less than f.
bool offer(CubeSet& f, const CubeSet& dc, const std::vector<const Word*>& candidates,
           const runtime::Deadline& d, unsigned threads) {
  const Shape& s = f.shape();
  CubeSet g = f;
  bool added = false;
  for (const Word* c : candidates) {
    bool seen = false;
    for (std::size_t i = 0; i < g.size() && !seen; ++i) seen = model::contains(s, g[i], c);
    if (seen) continue;
    g.add(c);
    added = true;
  }
  if (!added) return false;
  irredundant(g, dc, d, threads);
  if (!(cost_of(g) < cost_of(f))) return false;
  f = std::move(g);
  return true;
}

}  // namespace

bool last_gasp(CubeSet& f, const CubeSet& dc, const Space& space, const runtime::Deadline& d,
               unsigned threads) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  if (n < 2) return false;
  const ReducedEach each = reduce_each(f, dc, d, threads);
  const CubeSet& reduced = each.cubes;
  const std::vector<char>& shrunk = each.shrunk;
  std::vector<const Word*> small;
  for (std::size_t i = 0; i < n; ++i)
    if (shrunk[i]) small.push_back(reduced[i]);
  if (small.size() < 2) return false;

  CubeSet grown(s);
  grown.reserve(small.size());
  for (std::size_t k = 0; k < small.size(); ++k) grown.add(small[k]);
  std::vector<char> useful(small.size(), 0);
  // Per part, how many of the small cubes hold it: less the cube's own, the
  // counts of its targets.
  std::vector<std::uint32_t> held_all(static_cast<std::size_t>(s.words) * 64, 0);
  for (const Word* q : small)
    for (unsigned i = 0; i < s.words; ++i)
      for (Word m = q[i]; m; m &= m - 1) ++held_all[i * 64 + std::countr_zero(m)];
  runtime::for_each_index(small.size(), step_threads(small.size(), threads), [&](std::size_t k) {
    std::vector<const Word*> others;
    for (std::size_t o = 0; o < small.size(); ++o)
      if (o != k) others.push_back(small[o]);
    std::vector<std::uint32_t> held = held_all;
    for (unsigned i = 0; i < s.words; ++i)
      for (Word m = small[k][i]; m; m &= m - 1) --held[i * 64 + std::countr_zero(m)];
    std::vector<char> hit(others.size(), 0);
    if (!expand_cube(s, grown[k], s.full().data(), space, others, &hit, d, held.data())) return;
    for (char h : hit) useful[k] |= h;
  });
  std::vector<const Word*> candidates;
  for (std::size_t k = 0; k < small.size(); ++k)
    if (useful[k]) candidates.push_back(grown[k]);
  return offer(f, dc, candidates, d, threads);
}

namespace {

/// Branching steps of the search for the primes through one reduced cube.
constexpr std::size_t kPrimeSteps = 400;
/// Primes kept per reduced cube.
constexpr std::size_t kPrimesPerCube = 12;

/// The search for the primes holding one cube `r` (an implicant).
class PrimesThrough {
 public:
  PrimesThrough(const Shape& s, const Word* r, const CubeSet& off)
      : s_(s), r_(r), off_(off), iw_(s.input_words), all_(off.size() * s.input_words) {
    constexpr Word low = 0x5555555555555555ull;
    for (std::size_t q = 0; q < off.size(); ++q) {
      Word* m = &all_[q * iw_];
      unsigned count = 0;
      for (unsigned w = 0; w < iw_; ++w) {
        const Word x = r[w] & off[q][w];
        m[w] = ~(x | (x >> 1)) & low & s.full(w);
        count += static_cast<unsigned>(std::popcount(m[w]));
      }
      bool shares_output = false;
      for (unsigned w = iw_; w < s.words && !shares_output; ++w) shares_output = (r[w] & off[q][w]) != 0;
      if (shares_output && count > 0) blocks_.emplace_back(count, q);
    }
    // The OFF cubes with the fewest inputs keeping them off first: the
    // search branches on the first one not yet kept off.
    std::stable_sort(blocks_.begin(), blocks_.end());
  }

  /// Up to `kPrimesPerCube` primes holding `r`, added to `out`.
  void find(CubeSet& out) {
    out_ = &out;
    std::vector<Word> kept(s_.input_words, 0);
    branch(kept);
  }

 private:
  bool hits(const std::vector<Word>& kept, std::size_t q) const {
    const Word* m = &all_[q * iw_];
    for (unsigned w = 0; w < iw_; ++w)
      if (m[w] & kept[w]) return true;
    return false;
  }

  void branch(std::vector<Word>& kept) {
    if (steps_++ >= kPrimeSteps || found_ >= kPrimesPerCube) return;
    std::size_t pick = off_.size();
    for (const auto& [count, q] : blocks_)
      if (!hits(kept, q)) {
        pick = q;
        break;
      }
    if (pick == off_.size()) {
      emit(kept);
      return;
    }
    const Word* m = &all_[pick * iw_];
    for (unsigned w = 0; w < iw_; ++w) {
      for (Word bits = m[w]; bits; bits &= bits - 1) {
        const Word bit = bits & (~bits + 1);
        kept[w] |= bit;
        branch(kept);
        kept[w] &= ~bit;
        if (steps_ >= kPrimeSteps || found_ >= kPrimesPerCube) return;
      }
    }
  }

  // The prime keeping r's literals at `kept` (when no literal is needless).
  void emit(const std::vector<Word>& kept) {
    for (unsigned w = 0; w < iw_; ++w) {
      for (Word bits = kept[w]; bits; bits &= bits - 1) {
        const Word bit = bits & (~bits + 1);
        bool needed = false;
        for (std::size_t b = 0; b < blocks_.size() && !needed; ++b) {
          const Word* m = &all_[blocks_[b].second * iw_];
          bool only = (m[w] & kept[w]) == bit;
          for (unsigned v = 0; v < iw_ && only; ++v)
            if (v != w && (m[v] & kept[v])) only = false;
          needed = only;
        }
        if (!needed) return;
      }
    }
    Word* p = out_->add();
    for (unsigned w = 0; w < iw_; ++w) {
      // Kept inputs hold r's value; the others are free (both bits set).
      const Word both = kept[w] | (kept[w] << 1);
      p[w] = (r_[w] & both) | (s_.full(w) & ~both);
    }
    for (unsigned w = iw_; w < s_.words; ++w) p[w] = s_.full(w);
    for (std::size_t q = 0; q < off_.size(); ++q)
      if (!hits(kept, q))
        for (unsigned w = iw_; w < s_.words; ++w) p[w] &= ~off_[q][w];
    ++found_;
  }

  const Shape& s_;
  const Word* r_;
  const CubeSet& off_;
  unsigned iw_;
  std::vector<Word> all_;  // per OFF cube: the inputs where it and r have opposite values
  std::vector<std::pair<unsigned, std::size_t>>
      blocks_;  // those sharing an output with r, and how many inputs
  CubeSet* out_ = nullptr;
  std::size_t steps_ = 0, found_ = 0;
};

}  // namespace

bool super_gasp(CubeSet& f, const CubeSet& dc, const Space& space, const runtime::Deadline& d,
                unsigned threads) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  d.check();
  if (n < 2 || !space.off) return false;
  const ReducedEach each = reduce_each(f, dc, d, threads);
  const CubeSet& reduced = each.cubes;
  const std::vector<char>& shrunk = each.shrunk;
  std::vector<std::size_t> small;
  for (std::size_t i = 0; i < n; ++i)
    if (shrunk[i]) small.push_back(i);
  if (small.size() < 2) return false;
  std::vector<CubeSet> primes(small.size(), CubeSet(s));
  runtime::for_each_index(small.size(), step_threads(small.size(), threads), [&](std::size_t k) {
    d.check();
    PrimesThrough(s, reduced[small[k]], *space.off).find(primes[k]);
  });
  std::vector<const Word*> candidates;
  for (const CubeSet& ps : primes)
    for (std::size_t q = 0; q < ps.size(); ++q) candidates.push_back(ps[q]);
  return offer(f, dc, candidates, d, threads);
}

}  // namespace brevot::improve::cube_steps
