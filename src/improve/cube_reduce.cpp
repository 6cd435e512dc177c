// \brief Reduction: each cube replaced by the smallest cube holding the part
// of it that no other cube (nor a don't-care) covers, the largest cubes
// first (or the smallest), each seeing the cubes reduced before it.
#include <algorithm>
#include <bit>
#include <numeric>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

namespace {

/// The parts (values and outputs) a cube holds.
std::size_t size_of(const Shape& s, const Word* c) {
  std::size_t n = 0;
  for (unsigned i = 0; i < s.words; ++i) n += static_cast<std::size_t>(model::detail::bits(c[i]));
  return n;
}

}  // namespace

bool reduced_cube(const CubeSet& f, const std::vector<char>& use, std::size_t i, const CubeSet& dc, Word* out,
                  const runtime::Deadline& d, const CubeIndex* index) {
  const Shape& s = f.shape();
  const Word* c = f[i];
  CubeSet cof(s);
  if (gather_cofactors(c, f, &use, i, dc, index, cof)) return false;
  // Sampled minterms that only c covers give a part of the answer at once;
  // when they already span c, c cannot shrink.
  std::vector<Word> seed(s.words);
  const bool sampled = model::sampled_complement_supercube(cof, c, seed.data());
  if (sampled) {
    model::intersect(s, seed.data(), c, out);
    if (model::equal(s, out, c)) return true;
  }
  if (!model::complement_supercube(cof, out, d, sampled ? seed.data() : nullptr)) return false;
  model::intersect(s, out, c, out);
  return true;
}

void reduce(CubeSet& f, const CubeSet& dc, const runtime::Deadline& d, bool largest_first,
            std::uint64_t shuffle) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::size_t> size(n);
  for (std::size_t i = 0; i < n; ++i) size[i] = size_of(s, f[i]);
  std::stable_sort(order.begin(), order.end(),
                   [&](auto a, auto b) { return largest_first ? size[a] > size[b] : size[a] < size[b]; });
  if (shuffle != 0) {
    // A fixed pseudo-random order (the same on every platform) instead.
    std::uint64_t state = shuffle;
    auto next = [&] {
      state += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      return z ^ (z >> 31);
    };
    for (std::size_t i = n; i > 1; --i) std::swap(order[i - 1], order[next() % i]);
  }
  CubeSet work = f;
  // Cubes only shrink below: the index built now still finds every cube meeting one.
  const CubeIndex index(work, dc);
  std::vector<char> use(n, 1);
  std::vector<Word> r(s.words);
  for (std::uint32_t i : order) {
    if (reduced_cube(work, use, i, dc, r.data(), d, &index)) {
      std::copy(r.begin(), r.end(), work[i]);
    } else {
      use[i] = 0;
    }
  }
  work.keep_if(use);
  f = std::move(work);
}

}  // namespace brevot::improve::cube_steps
