// Cofactor, intersection, single cube containment and the split by output.
#include "model/algebra.hpp"

#include <algorithm>
#include <bit>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "model/cube_words.hpp"

namespace brevot::model {

CubeSet cofactor(const CubeSet& f, const Word* c) {
  const Shape& s = f.shape();
  CubeSet r(s);
  const Word* full = s.full().data();
  for (std::size_t i = 0; i < f.size(); ++i) {
    const Word* p = f[i];
    if (!intersects(s, p, c)) continue;
    Word* d = r.add();
    for (unsigned k = 0; k < s.words; ++k) d[k] = p[k] | (full[k] & ~c[k]);
  }
  return r;
}

CubeSet intersection(const CubeSet& a, const CubeSet& b) {
  const Shape& s = a.shape();
  if (!(b.shape() == s)) throw std::invalid_argument("intersection: cubes of different shapes");
  CubeSet r(s);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < b.size(); ++k)
      if (intersects(s, a[i], b[k])) intersect(s, a[i], b[k], r.add());
  return r;
}

void remove_contained(CubeSet& f) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  if (n < 2) return;
  // A cube can only lie in one with at least as many bits set; visiting the
  // largest first, each cube is checked against the kept larger ones.
  std::vector<unsigned> weight(n);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned b = 0;
    for (unsigned k = 0; k < s.words; ++k) b += detail::bits(f[i][k]);
    weight[i] = b;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return weight[x] > weight[y]; });
  std::vector<char> keep(n, 0);
  std::vector<std::size_t> kept;
  kept.reserve(n);
  for (const std::size_t i : order) {
    const Word* c = f[i];
    bool inside = false;
    for (const std::size_t k : kept)
      if (contains(s, f[k], c)) {
        inside = true;
        break;
      }
    if (inside) continue;
    keep[i] = 1;
    kept.push_back(i);
  }
  f.keep_if(keep);
}

CubeSet output_function(const CubeSet& f, unsigned k) {
  const Shape& s = f.shape();
  if (k >= s.outputs) throw std::invalid_argument("output_function: no output " + std::to_string(k));
  CubeSet r(Shape(s.inputs, 1));
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (!output(s, f[i], k)) continue;
    Word* d = r.add();
    std::copy_n(f[i], s.input_words, d);
    d[s.input_words] = 1;
  }
  return r;
}

}  // namespace brevot::model
