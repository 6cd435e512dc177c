// \brief Essential primes of a prime, irredundant cover.
//
// A prime p is not essential exactly when the cubes that other primes and
// the don't-cares share with it cover it. A minterm of p lies in another
// prime when a neighbour across one of p's literals, or the same inputs for
// an output outside p, is in ON + DC: the consensus of p with the cubes of
// F and D at distance one (restricted to p), their intersection with those
// at distance zero, over all of p's outputs when the cube feeds an output
// that p does not.
#include <bit>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

namespace {

/// Adds to `h` what `q` (or its consensus with `p`) shares with `p`, cofactored by `p`.
void add_shared(const Shape& s, const Word* p, const Word* q, CubeSet& h) {
  const unsigned dist = model::distance(s, p, q);
  if (dist > 1) return;
  Word* r = h.add();
  model::intersect(s, p, q, r);
  bool outputs_beyond = false;
  for (unsigned i = s.input_words; i < s.words; ++i) outputs_beyond |= (q[i] & ~p[i]) != 0;
  if (dist == 1) {
    // The one variable where they share nothing takes p's values.
    bool inputs_apart = false;
    for (unsigned i = 0; i < s.input_words && !inputs_apart; ++i) {
      const Word e = model::empty_fields(s, i, r[i]);
      if (e == 0) continue;
      const unsigned j = i * 32 + static_cast<unsigned>(std::countr_zero(e)) / 2;
      model::set_input(r, j, model::input(p, j));
      inputs_apart = true;
    }
    if (!inputs_apart)
      for (unsigned i = s.input_words; i < s.words; ++i) r[i] = p[i];
  } else if (outputs_beyond) {
    // q also feeds an output p does not: where their inputs meet, a cube
    // feeding both outputs is an implicant outside p, for every output of p.
    for (unsigned i = s.input_words; i < s.words; ++i) r[i] = p[i];
  }
  for (unsigned i = 0; i < s.words; ++i) r[i] |= ~p[i] & s.full(i);
}

}  // namespace

int EssentialPrimes::find(const Shape& s, const Word* p) const {
  const std::string key(reinterpret_cast<const char*>(p), s.words * sizeof(Word));
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = known_.find(key);
  return it == known_.end() ? -1 : it->second;
}

void EssentialPrimes::add(const Shape& s, const Word* p, bool essential) {
  std::string key(reinterpret_cast<const char*>(p), s.words * sizeof(Word));
  const std::lock_guard<std::mutex> lock(mutex_);
  known_.emplace(std::move(key), essential);
}

CubeSet take_essentials(CubeSet& f, const CubeSet& dc, const runtime::Deadline& d, unsigned threads,
                        EssentialPrimes* known) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  std::vector<char> essential(n, 0);
  // Only cubes that fix at most one input the other way from p can be at
  // distance one or less: the columns of F and D (per input value, the cubes
  // fixing it) count those inputs up to two for every cube at once.
  CubeSet all = f;
  all.append(dc);
  const OffColumns columns(all);
  const std::size_t set_words = columns.set_words;
  runtime::for_each_index(n, step_threads(n, threads), [&](std::size_t i) {
    d.check();
    const Word* p = f[i];
    if (known) {
      const int found = known->find(s, p);
      if (found >= 0) {
        essential[i] = static_cast<char>(found);
        return;
      }
    }
    std::vector<Word> once(set_words, 0), twice(set_words, 0);
    for (unsigned w = 0; w < s.input_words; ++w) {
      const Word fixed_low = model::detail::kLow & ~(p[w] & (p[w] >> 1));
      for (Word m = p[w] & (fixed_low | (fixed_low << 1)); m; m &= m - 1) {
        // The other value of the input whose value bit this is.
        const unsigned other = static_cast<unsigned>(std::countr_zero(m)) ^ 1u;
        const Word* column = columns.column(w * 64 + other);
        for (std::size_t k = 0; k < set_words; ++k) {
          twice[k] |= once[k] & column[k];
          once[k] |= column[k];
        }
      }
    }
    CubeSet h(s);
    for (std::size_t k = 0; k < set_words; ++k)
      for (Word m = ~twice[k]; m; m &= m - 1) {
        const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(m));
        if (r >= all.size()) break;
        if (r != i) add_shared(s, p, all[r], h);
      }
    essential[i] = h.empty() || !model::may_be_tautology(h) || !is_tautology(h, d);
    if (known) known->add(s, p, essential[i]);
  });
  CubeSet e(s);
  std::vector<char> rest(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (essential[i]) e.add(f[i]);
    rest[i] = !essential[i];
  }
  f.keep_if(rest);
  return e;
}

}  // namespace brevot::improve::cube_steps
