// \brief Last gasp: every cube reduced on its own against the others as they
// stand, the reduced cubes expanded to cover one another, and the primes
// that cover at least two of them offered to the irredundant cover.
#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

bool last_gasp(CubeSet& f, const CubeSet& dc, const Space& space, const runtime::Deadline& d,
               unsigned threads) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  if (n < 2) return false;
  CubeSet reduced(s);
  reduced.reserve(n);
  for (std::size_t i = 0; i < n; ++i) reduced.add();
  std::vector<char> use(n, 1), shrunk(n, 0);
  const CubeIndex index(f, dc);
  runtime::for_each_index(n, step_threads(n, threads), [&](std::size_t i) {
    shrunk[i] = reduced_cube(f, use, i, dc, reduced[i], d, &index) && !model::equal(s, reduced[i], f[i]);
  });
  std::vector<const Word*> small;
  for (std::size_t i = 0; i < n; ++i)
    if (shrunk[i]) small.push_back(reduced[i]);
  if (small.size() < 2) return false;

  CubeSet grown(s);
  grown.reserve(small.size());
  for (std::size_t k = 0; k < small.size(); ++k) grown.add(small[k]);
  std::vector<char> useful(small.size(), 0);
  runtime::for_each_index(small.size(), step_threads(small.size(), threads), [&](std::size_t k) {
    std::vector<const Word*> others;
    for (std::size_t o = 0; o < small.size(); ++o)
      if (o != k) others.push_back(small[o]);
    std::vector<char> hit(others.size(), 0);
    if (!expand_cube(s, grown[k], s.full().data(), space, others, &hit, d)) return;
    for (char h : hit) useful[k] |= h;
  });
  CubeSet g = f;
  bool added = false;
  for (std::size_t k = 0; k < small.size(); ++k) {
    if (!useful[k]) continue;
    bool seen = false;
    for (std::size_t i = 0; i < g.size() && !seen; ++i) seen = model::contains(s, g[i], grown[k]);
    if (seen) continue;
    g.add(grown[k]);
    added = true;
  }
  if (!added) return false;
  irredundant(g, dc, d, threads);
  if (!(cost_of(g) < cost_of(f))) return false;
  f = std::move(g);
  return true;
}

}  // namespace brevot::improve::cube_steps
