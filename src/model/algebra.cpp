// Cofactor, intersection, single cube containment and the split by output.
#include "model/algebra.hpp"

#include <algorithm>
#include <bit>
#include <compare>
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
  const unsigned w = s.words, iw = s.input_words;
  std::vector<char> keep(n, 1);

  // Equal cubes: the first stays.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    // std::mismatch rather than lexicographical_compare_three_way, which LLVM 14's libc++ lacks.
    const auto [a, b] = std::mismatch(f[x], f[x] + w, f[y]);
    return a != f[x] + w ? *a < *b : x < y;
  });
  for (std::size_t i = 1; i < n; ++i)
    if (equal(s, f[order[i - 1]], f[order[i]])) keep[order[i]] = 0;

  // A cube lies in a different one only if it has fewer bits set, and the
  // larger one fixes no input the smaller leaves free or fixes otherwise.
  // So the cubes are taken by classes of bits set, largest first, and each
  // is checked against the larger ones kept so far that have one chosen
  // literal (their rarest) among its own literals, or have no literal.
  std::vector<unsigned> weight(n);
  std::vector<unsigned> frequency(std::size_t{iw} * 64, 0);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned b = 0;
    for (unsigned k = 0; k < w; ++k) b += detail::bits(f[i][k]);
    weight[i] = b;
    for (unsigned k = 0; k < iw; ++k)
      for (Word m = s.full(k) & ~f[i][k]; m != 0; m &= m - 1)
        ++frequency[std::size_t{k} * 64 + static_cast<unsigned>(std::countr_zero(m))];
  }
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return weight[x] > weight[y]; });

  std::vector<std::vector<std::size_t>> by_literal(std::size_t{iw} * 64);
  std::vector<std::size_t> no_literal;
  const auto inside_larger = [&](std::size_t c) {
    const Word* cube = f[c];
    for (const std::size_t k : no_literal)
      if (contains(s, f[k], cube)) return true;
    for (unsigned k = 0; k < iw; ++k)
      for (Word m = s.full(k) & ~cube[k]; m != 0; m &= m - 1)
        for (const std::size_t other :
             by_literal[std::size_t{k} * 64 + static_cast<unsigned>(std::countr_zero(m))])
          if (contains(s, f[other], cube)) return true;
    return false;
  };
  for (std::size_t from = 0; from < n;) {
    std::size_t to = from;
    while (to < n && weight[order[to]] == weight[order[from]]) ++to;
    for (std::size_t i = from; i < to; ++i)
      if (keep[order[i]] && inside_larger(order[i])) keep[order[i]] = 0;
    // The class joins the index once all of it is checked: cubes with as
    // many bits set lie in each other only when equal.
    for (std::size_t i = from; i < to; ++i) {
      const std::size_t c = order[i];
      if (!keep[c]) continue;
      std::size_t rarest = 0;
      bool any = false;
      for (unsigned k = 0; k < iw; ++k)
        for (Word m = s.full(k) & ~f[c][k]; m != 0; m &= m - 1) {
          const std::size_t at = std::size_t{k} * 64 + static_cast<unsigned>(std::countr_zero(m));
          if (!any || frequency[at] < frequency[rarest]) rarest = at;
          any = true;
        }
      (any ? by_literal[rarest] : no_literal).push_back(c);
    }
    from = to;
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
