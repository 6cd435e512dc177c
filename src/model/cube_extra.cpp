// \brief Cofactors, the smallest cube holding a complement, disjoint sharp.
#include "model/cube_extra.hpp"

#include <bit>

namespace brevot::model {

bool is_universe(const Shape& s, const Word* c) {
  for (unsigned i = 0; i < s.words; ++i)
    if (c[i] != s.full(i)) return false;
  return true;
}

bool add_cofactor(const Shape& s, const Word* q, const Word* c, CubeSet& out) {
  if (!intersects(s, q, c)) return false;
  Word* r = out.add();
  for (unsigned i = 0; i < s.words; ++i) r[i] = q[i] | (~c[i] & s.full(i));
  return true;
}

namespace {

// Recursive split on the input fixed in the most cubes (both values first):
// the complement's smallest cube is the supercube of the two halves', each
// restricted to its half of the split input.
class ComplementSupercube {
 public:
  ComplementSupercube(const Shape& s, const runtime::Deadline& d) : s_(s), d_(d) {}

  bool run(const std::vector<Word>& cubes, std::size_t n, Word* out) {
    if ((++calls_ & 255u) == 0) d_.check();
    const unsigned w = s_.words;
    if (n == 0) {
      for (unsigned i = 0; i < w; ++i) out[i] = s_.full(i);
      return true;
    }
    for (std::size_t c = 0; c < n; ++c)
      if (is_universe(s_, cubes.data() + c * w)) return false;
    if (n == 1) return single(cubes.data(), out);

    // Count, per input, the cubes fixing it to 0 and to 1.
    zeros_.assign(s_.inputs, 0);
    ones_.assign(s_.inputs, 0);
    bool any = false;
    for (std::size_t c = 0; c < n; ++c) {
      const Word* q = cubes.data() + c * w;
      for (unsigned i = 0; i < s_.input_words; ++i) {
        const Word low = input_low_bits(s_, i);
        Word z = q[i] & ~(q[i] >> 1) & low;
        Word o = (q[i] >> 1) & ~q[i] & low;
        any |= (z | o) != 0;
        while (z) {
          ++zeros_[i * 32 + std::countr_zero(z) / 2];
          z &= z - 1;
        }
        while (o) {
          ++ones_[i * 32 + std::countr_zero(o) / 2];
          o &= o - 1;
        }
      }
    }
    if (!any) {
      // Every input free: the complement is, over all inputs, the outputs no cube feeds.
      bool some = false;
      for (unsigned i = 0; i < w; ++i) {
        if (i < s_.input_words) {
          out[i] = s_.full(i);
          continue;
        }
        Word u = 0;
        for (std::size_t c = 0; c < n; ++c) u |= cubes[c * w + i];
        out[i] = s_.full(i) & ~u;
        some |= out[i] != 0;
      }
      return some;
    }
    unsigned split = 0;
    long best = -1;
    for (unsigned j = 0; j < s_.inputs; ++j) {
      const long binate = zeros_[j] > 0 && ones_[j] > 0 ? 1 : 0;
      const long score = binate * (1L << 40) + static_cast<long>(zeros_[j] + ones_[j]);
      if (score > best) best = score, split = j;
    }

    bool found = false;
    std::vector<Word> half_cube(w);
    for (unsigned v = 1; v <= 2; ++v) {
      std::vector<Word> child;
      child.reserve(n * w);
      std::size_t m = 0;
      for (std::size_t c = 0; c < n; ++c) {
        const Word* q = cubes.data() + c * w;
        if ((static_cast<unsigned>(input(q, split)) & v) == 0) continue;
        child.insert(child.end(), q, q + w);
        set_input(child.data() + m * w, split, Value::free);
        ++m;
      }
      if (!run(child, m, half_cube.data())) continue;
      set_input(half_cube.data(), split, static_cast<Value>(v));
      if (!found) {
        for (unsigned i = 0; i < w; ++i) out[i] = half_cube[i];
        found = true;
      } else {
        for (unsigned i = 0; i < w; ++i) out[i] |= half_cube[i];
      }
    }
    return found;
  }

 private:
  // The complement of one cube is the union of one cube per variable it
  // restricts: the universe with that variable's other values.
  bool single(const Word* q, Word* out) {
    const unsigned w = s_.words;
    unsigned restricted = 0;
    for (unsigned j = 0; j < s_.inputs; ++j)
      if (input(q, j) != Value::free) ++restricted;
    bool outputs_restricted = false;
    for (unsigned i = s_.input_words; i < w; ++i) outputs_restricted |= q[i] != s_.full(i);
    if (outputs_restricted) ++restricted;
    if (restricted == 0) return false;
    for (unsigned i = 0; i < w; ++i) out[i] = s_.full(i);
    if (restricted > 1) return true;
    if (outputs_restricted) {
      for (unsigned i = s_.input_words; i < w; ++i) out[i] = s_.full(i) & ~q[i];
      return true;
    }
    for (unsigned j = 0; j < s_.inputs; ++j) {
      const Value v = input(q, j);
      if (v != Value::free) set_input(out, j, static_cast<Value>(3u & ~static_cast<unsigned>(v)));
    }
    return true;
  }

  const Shape& s_;
  const runtime::Deadline& d_;
  unsigned calls_ = 0;
  std::vector<unsigned> zeros_, ones_;
};

}  // namespace

bool complement_supercube(const CubeSet& f, Word* out, const runtime::Deadline& deadline) {
  const auto words = f.words();
  std::vector<Word> cubes(words.begin(), words.end());
  ComplementSupercube run(f.shape(), deadline);
  return run.run(cubes, f.size(), out);
}

void sharp_disjoint(const Shape& s, const Word* a, const Word* b, CubeSet& out) {
  if (!intersects(s, a, b)) {
    out.add(a);
    return;
  }
  std::vector<Word> rest(a, a + s.words);
  for (unsigned j = 0; j < s.inputs; ++j) {
    const unsigned av = static_cast<unsigned>(input(rest.data(), j));
    const unsigned bv = static_cast<unsigned>(input(b, j));
    if ((av & ~bv) == 0) continue;
    Word* piece = out.add();
    for (unsigned i = 0; i < s.words; ++i) piece[i] = rest[i];
    set_input(piece, j, static_cast<Value>(av & ~bv));
    set_input(rest.data(), j, static_cast<Value>(av & bv));
  }
  bool outside = false;
  for (unsigned i = s.input_words; i < s.words; ++i) outside |= (rest[i] & ~b[i]) != 0;
  if (outside) {
    Word* piece = out.add();
    for (unsigned i = 0; i < s.words; ++i) piece[i] = i < s.input_words ? rest[i] : rest[i] & ~b[i];
  }
}

}  // namespace brevot::model
