// \brief Expansion of multi-output cubes against the OFF-set.
//
// For the cube c being grown, an OFF cube r is kept off by the variables
// where c and r share no value (an input c fixes to the other value, or the
// outputs when c feeds none of r's). Raising the missing value of such an
// input, or any output of r, removes that blocking variable. Each round
// every OFF cube with a single blocking variable left fixes the parts that
// would remove it (they are lowered for good), cubes with a blocking
// variable that can no longer be raised are dropped, and every part no
// remaining OFF cube depends on is raised at once. What is left is chosen:
// the raise that covers whole cubes of the cover (most of them first), or
// else the part that the fewest OFF cubes depend on. The cube is prime when
// no part is left to choose.
#include <algorithm>
#include <bit>
#include <numeric>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

Cost cost_of(const CubeSet& f) { return {f.size(), f.literals()}; }

PointSampler::PointSampler(const CubeSet& f) : f_(f) {
  const Shape& s = f.shape();
  by_output_.resize(s.outputs);
  literals_.resize(f.size());
  for (std::uint32_t q = 0; q < f.size(); ++q) {
    for (unsigned k = 0; k < s.outputs; ++k)
      if (model::output(s, f[q], k)) by_output_[k].push_back(q);
    for (unsigned j = 0; j < s.inputs; ++j) {
      const model::Value v = model::input(f[q], j);
      if (v == model::Value::zero) literals_[q].push_back(2 * j);
      if (v == model::Value::one) literals_[q].push_back(2 * j + 1);
    }
  }
  values_.resize(s.inputs);
  for (unsigned j = 0; j < s.inputs; ++j) {
    values_[j] = model::sample_values(j);
  }
}

bool PointSampler::may_cover(const Word* c) const {
  const Shape& s = f_.shape();
  unsigned tried = 0;
  for (unsigned k = 0; k < s.outputs && tried < 4; ++k) {
    if (!model::output(s, c, k)) continue;
    ++tried;
    // Samples outside c (where c fixes an input the other way) count as covered.
    Word held = 0;
    for (std::uint32_t q : by_output_[k]) {
      const Word* cube = f_[q];
      if (!model::intersects(s, cube, c)) continue;
      Word in = ~Word{0};
      for (std::uint32_t lit : literals_[q]) {
        const unsigned j = lit >> 1;
        const model::Value cv = model::input(c, j);
        if (cv == model::Value::free) {
          in &= (lit & 1) ? values_[j] : ~values_[j];
          if (in == 0) break;
        }
      }
      held |= in;
      if (held == ~Word{0}) break;
    }
    if (held != ~Word{0}) return false;
  }
  return true;
}

namespace {

bool expand_against_off(const Shape& s, Word* c, const Word* allowed, const CubeSet& off,
                        const std::vector<const Word*>& targets, std::vector<char>* covered,
                        const runtime::Deadline& d) {
  const unsigned w = s.words;
  const unsigned iw = s.input_words;
  std::vector<std::uint32_t> active;
  active.reserve(off.size());
  for (std::size_t r = 0; r < off.size(); ++r) {
    if (model::intersects(s, c, off[r])) return false;
    active.push_back(static_cast<std::uint32_t>(r));
  }
  std::vector<Word> free(w), blocked(w), kill(w), grown(w);
  bool any_free = false;
  for (unsigned i = 0; i < w; ++i) {
    free[i] = allowed[i] & ~c[i] & s.full(i);
    any_free |= free[i] != 0;
  }
  // Targets still worth trying: not yet inside c, and needing only free parts.
  std::vector<std::uint32_t> candidates;
  auto reachable = [&](const Word* t) {
    for (unsigned i = 0; i < w; ++i)
      if ((t[i] & ~(c[i] | free[i])) != 0) return false;
    return true;
  };
  for (std::uint32_t t = 0; t < targets.size(); ++t)
    if (!model::contains(s, c, targets[t]) && reachable(targets[t])) candidates.push_back(t);

  std::vector<std::uint32_t> hits(static_cast<std::size_t>(w) * 64);
  while (any_free) {
    d.check();
    std::fill(blocked.begin(), blocked.end(), 0);
    std::fill(hits.begin(), hits.end(), 0);
    std::size_t kept = 0;
    for (std::uint32_t r : active) {
      const Word* q = off[r];
      unsigned live = 0;
      bool permanent = false;
      for (unsigned i = 0; i < iw; ++i) {
        const Word e = model::empty_fields(s, i, c[i] & q[i]);
        const Word k = q[i] & (e | (e << 1));
        permanent |= (k & ~free[i]) != 0;
        kill[i] = k & free[i];
        live += static_cast<unsigned>(std::popcount(kill[i]));
      }
      if (permanent) continue;
      Word shared = 0;
      for (unsigned i = iw; i < w; ++i) shared |= c[i] & q[i];
      if (shared == 0 && w > iw) {
        Word any = 0;
        for (unsigned i = iw; i < w; ++i) {
          kill[i] = q[i] & free[i];
          any |= kill[i];
        }
        if (any == 0) continue;
        ++live;
      } else {
        for (unsigned i = iw; i < w; ++i) kill[i] = 0;
      }
      if (live <= 1) {
        // One way left to keep r off: never raise the parts that remove it.
        for (unsigned i = 0; i < w; ++i) free[i] &= ~kill[i];
        continue;
      }
      active[kept++] = r;
      for (unsigned i = 0; i < w; ++i) {
        blocked[i] |= kill[i];
        for (Word k = kill[i]; k; k &= k - 1) ++hits[i * 64 + std::countr_zero(k)];
      }
    }
    active.resize(kept);
    any_free = false;
    for (unsigned i = 0; i < w; ++i) {
      const Word raise = free[i] & ~blocked[i];
      c[i] |= raise;
      free[i] &= ~raise;
      any_free |= free[i] != 0;
    }
    if (!any_free) break;

    // Raises that cover a whole target and stay off every OFF cube. A target
    // that cannot be reached now never can be: c only grows.
    std::vector<std::uint32_t> feasible;
    std::size_t left = 0;
    for (std::uint32_t t : candidates) {
      const Word* q = targets[t];
      if (model::contains(s, c, q) || !reachable(q)) continue;
      for (unsigned i = 0; i < w; ++i) grown[i] = c[i] | q[i];
      bool ok = true;
      for (std::uint32_t r : active)
        if (model::intersects(s, grown.data(), off[r])) {
          ok = false;
          break;
        }
      if (!ok) continue;
      candidates[left++] = t;
      feasible.push_back(t);
    }
    candidates.resize(left);
    if (!feasible.empty()) {
      std::uint32_t best = feasible[0];
      std::size_t best_score = 0, best_raised = 0;
      bool first = true;
      for (std::uint32_t t : feasible) {
        for (unsigned i = 0; i < w; ++i) grown[i] = c[i] | targets[t][i];
        std::size_t score = 0, raised = 0;
        for (std::uint32_t u : feasible) score += model::contains(s, grown.data(), targets[u]);
        for (unsigned i = 0; i < w; ++i) raised += std::popcount(targets[t][i] & ~c[i]);
        if (first || score > best_score || (score == best_score && raised < best_raised)) {
          best = t, best_score = score, best_raised = raised, first = false;
        }
      }
      for (unsigned i = 0; i < w; ++i) {
        c[i] |= targets[best][i];
        free[i] &= ~c[i];
      }
      any_free = false;
      for (unsigned i = 0; i < w; ++i) any_free |= free[i] != 0;
      continue;
    }

    // No whole cube reachable: raise the part the fewest OFF cubes depend on,
    // of those the one most cubes of the cover hold.
    std::size_t best_bit = 0;
    std::uint32_t best_hits = 0;
    std::size_t best_count = 0;
    bool first = true;
    for (unsigned i = 0; i < w; ++i) {
      for (Word k = free[i]; k; k &= k - 1) {
        const unsigned b = static_cast<unsigned>(std::countr_zero(k));
        const std::size_t bit = i * 64 + b;
        std::size_t count = 0;
        if (first || hits[bit] <= best_hits) {
          for (const Word* t : targets) count += (t[i] >> b) & 1u;
        }
        if (first || hits[bit] < best_hits || (hits[bit] == best_hits && count > best_count)) {
          best_bit = bit, best_hits = hits[bit], best_count = count, first = false;
        }
      }
    }
    c[best_bit / 64] |= Word{1} << (best_bit % 64);
    free[best_bit / 64] &= ~(Word{1} << (best_bit % 64));
  }
  if (covered) {
    for (std::size_t t = 0; t < targets.size(); ++t)
      if (model::contains(s, c, targets[t])) (*covered)[t] = 1;
  }
  return true;
}

/// The region a raise adds to `c`: for an input, `c` with that input's other
/// value only; for an output, `c`'s inputs feeding that output only.
void added_region(const Shape& s, const Word* c, unsigned bit, Word* region) {
  std::copy(c, c + s.words, region);
  if (bit / 64 < s.input_words) {
    const unsigned shift = (bit % 64) & ~1u;
    region[bit / 64] &= ~(Word{3} << shift);
    region[bit / 64] |= Word{1} << (bit % 64);
  } else {
    for (unsigned i = s.input_words; i < s.words; ++i) region[i] = 0;
    region[bit / 64] = Word{1} << (bit % 64);
  }
}

/// Expansion without an OFF-set: every raise checked by a tautology of ON + DC
/// cofactored by the region it adds. Targets first (nearest first), then the
/// parts most other cubes hold.
bool expand_inside(const Shape& s, Word* c, const Word* allowed, const CubeSet& on_dc,
                   const PointSampler& sampler, const std::vector<const Word*>& targets,
                   std::vector<char>* covered, const runtime::Deadline& d) {
  const unsigned w = s.words;
  const CubeSet none(s);
  std::vector<Word> free(w), grown(w);
  auto inside = [&](const Word* region) {
    return sampler.may_cover(region) && covered_by(region, on_dc, nullptr, on_dc.size(), none);
  };
  for (unsigned i = 0; i < w; ++i) free[i] = allowed[i] & ~c[i] & s.full(i);
  std::vector<std::pair<std::size_t, std::uint32_t>> near;
  for (std::uint32_t t = 0; t < targets.size(); ++t) {
    std::size_t raised = 0;
    bool reachable = true;
    for (unsigned i = 0; i < w; ++i) {
      reachable &= (targets[t][i] & ~(c[i] | free[i])) == 0;
      raised += static_cast<std::size_t>(std::popcount(targets[t][i] & ~c[i]));
    }
    if (reachable && raised > 0) near.emplace_back(raised, t);
  }
  std::sort(near.begin(), near.end());
  constexpr std::size_t kTargetTries = 24;
  for (std::size_t k = 0; k < near.size() && k < kTargetTries; ++k) {
    d.check();
    const Word* t = targets[near[k].second];
    bool reachable = true, inside_c = true;
    for (unsigned i = 0; i < w; ++i) {
      reachable &= (t[i] & ~(c[i] | free[i])) == 0;
      inside_c &= (t[i] & ~c[i]) == 0;
      grown[i] = c[i] | t[i];
    }
    if (!reachable || inside_c || !inside(grown.data())) continue;
    for (unsigned i = 0; i < w; ++i) {
      c[i] = grown[i];
      free[i] &= ~c[i];
    }
  }
  std::vector<std::pair<std::size_t, unsigned>> parts;
  for (unsigned i = 0; i < w; ++i)
    for (Word k = free[i]; k; k &= k - 1) {
      const unsigned b = static_cast<unsigned>(std::countr_zero(k));
      std::size_t count = 0;
      for (const Word* t : targets) count += (t[i] >> b) & 1u;
      parts.emplace_back(count, i * 64 + b);
    }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [count, bit] : parts) {
    d.check();
    added_region(s, c, bit, grown.data());
    if (inside(grown.data())) c[bit / 64] |= Word{1} << (bit % 64);
  }
  if (covered) {
    for (std::size_t t = 0; t < targets.size(); ++t)
      if (model::contains(s, c, targets[t])) (*covered)[t] = 1;
  }
  return true;
}

}  // namespace

bool expand_cube(const Shape& s, Word* c, const Word* allowed, const Space& space,
                 const std::vector<const Word*>& targets, std::vector<char>* covered,
                 const runtime::Deadline& d) {
  if (space.off) return expand_against_off(s, c, allowed, *space.off, targets, covered, d);
  return expand_inside(s, c, allowed, *space.on_dc, *space.sampler, targets, covered, d);
}

void expand(CubeSet& f, const Space& space, const runtime::Deadline& d) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  if (n == 0) return;
  // Cubes made of parts few others hold are expanded first: they are the
  // least likely to end inside another cube's prime.
  std::vector<std::uint32_t> column(static_cast<std::size_t>(s.words) * 64);
  for (std::size_t j = 0; j < n; ++j)
    for (unsigned i = 0; i < s.words; ++i)
      for (Word k = f[j][i]; k; k &= k - 1) ++column[i * 64 + std::countr_zero(k)];
  std::vector<std::uint64_t> weight(n);
  for (std::size_t j = 0; j < n; ++j)
    for (unsigned i = 0; i < s.words; ++i)
      for (Word k = f[j][i]; k; k &= k - 1) weight[j] += column[i * 64 + std::countr_zero(k)];
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return weight[a] < weight[b]; });

  std::vector<char> done(n, 0);
  CubeSet out(s);
  out.reserve(n);
  std::vector<Word> c(s.words);
  std::vector<const Word*> targets;
  std::vector<std::uint32_t> target_index;
  std::vector<char> hit;
  for (std::size_t o = 0; o < n; ++o) {
    const std::uint32_t j = order[o];
    if (done[j]) continue;
    done[j] = 1;
    targets.clear();
    target_index.clear();
    for (std::size_t p = o + 1; p < n; ++p) {
      if (done[order[p]]) continue;
      targets.push_back(f[order[p]]);
      target_index.push_back(order[p]);
    }
    std::copy(f[j], f[j] + s.words, c.begin());
    hit.assign(targets.size(), 0);
    if (expand_cube(s, c.data(), s.full().data(), space, targets, &hit, d)) {
      for (std::size_t t = 0; t < targets.size(); ++t)
        if (hit[t]) done[target_index[t]] = 1;
    }
    out.add(c.data());
  }
  model::remove_contained(out);
  f = std::move(out);
}

}  // namespace brevot::improve::cube_steps
