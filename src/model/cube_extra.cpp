// \brief Cofactors, the smallest cube holding a complement, disjoint sharp.
#include "model/cube_extra.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "model/algebra.hpp"
#include "model/cube_words.hpp"

namespace brevot::model {

bool is_universe(const Shape& s, const Word* c) {
  for (unsigned i = 0; i < s.words; ++i)
    if (c[i] != s.full(i)) return false;
  return true;
}

Word sample_values(unsigned j) {
  // splitmix64 of the input's index: the same samples on every run.
  Word z = (static_cast<Word>(j) + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

/// `sample_values` of inputs 0 to `inputs` - 1 for round `round` (0 to 3),
/// made once per thread.
const Word* round_samples(unsigned inputs, unsigned round) {
  struct Samples {
    std::vector<Word> rounds[4];
  };
  std::vector<Word>& v = detail::thread_buffer<Samples>().rounds[round];
  for (auto j = static_cast<unsigned>(v.size()); j < inputs; ++j)
    v.push_back(sample_values(j + round * 4096));
  return v.data();
}

}  // namespace

bool may_be_tautology(const CubeSet& f) {
  const Shape& s = f.shape();
  if (f.empty()) return false;
  // The outputs fed by the fewest cubes are the likeliest to show a gap.
  // Counted a word at a time: bit-sliced counters, plane p holding bit p
  // of every output's count.
  struct Buffers {
    std::vector<std::pair<std::size_t, unsigned>> fed;
    std::vector<Word> planes;
  };
  Buffers& buffers = detail::thread_buffer<Buffers>();
  std::vector<std::pair<std::size_t, unsigned>>& fed = buffers.fed;
  std::vector<Word>& planes = buffers.planes;
  const unsigned iw = s.input_words, ow = s.words - iw;
  const unsigned np = static_cast<unsigned>(std::bit_width(f.size())) + 1;
  planes.assign(std::size_t{ow} * np, 0);
  for (std::size_t q = 0; q < f.size(); ++q)
    for (unsigned i = 0; i < ow; ++i)
      for (Word carry = f[q][iw + i], *p = planes.data() + std::size_t{i} * np; carry; ++p) {
        const Word t = *p & carry;
        *p ^= carry;
        carry = t;
      }
  fed.resize(s.outputs);
  for (unsigned k = 0; k < s.outputs; ++k) fed[k] = {0, k};
  for (unsigned i = 0; i < ow; ++i)
    for (unsigned b = 0; b < np; ++b)
      for (Word m = planes[std::size_t{i} * np + b]; m; m &= m - 1)
        fed[i * 64 + static_cast<unsigned>(std::countr_zero(m))].first |= std::size_t{1} << b;
  const std::size_t tested = s.outputs == 0 ? 1 : std::min<std::size_t>(4, s.outputs);
  std::partial_sort(fed.begin(), fed.begin() + static_cast<std::ptrdiff_t>(tested), fed.end());
  // The fewest fed output alone (the likeliest gap, from the fewest
  // cubes); then the other tested outputs together: a cube's samples found
  // once and given to every tested output it feeds. (More rounds of samples
  // rule out few more sets than the first.)
  const unsigned all = (1u << tested) - 1;
  const Word* values = round_samples(s.inputs, 0);
  for (unsigned pass = 0; pass < 2; ++pass) {
    Word held[4] = {0, 0, 0, 0};
    unsigned open = pass == 0 ? 1u : pass == 1 ? all & ~1u : all;  // tested outputs not yet full
    for (std::size_t q = 0; q < f.size() && open; ++q) {
      const Word* c = f[q];
      unsigned feeds = open;
      if (s.outputs > 0)
        for (unsigned m = open; m; m &= m - 1)
          if (const unsigned t = static_cast<unsigned>(std::countr_zero(m)); !output(s, c, fed[t].second))
            feeds &= ~(1u << t);
      if (!feeds) continue;
      Word in = ~Word{0};
      for (unsigned i = 0; i < s.input_words && in; ++i) {
        const Word low = input_low_bits(s, i);
        const Word fixed = low & ~(c[i] & (c[i] >> 1));
        for (Word b = fixed; b && in; b &= b - 1) {
          const unsigned bit = static_cast<unsigned>(std::countr_zero(b));
          const Word v = values[i * 32 + bit / 2];
          in &= ((c[i] >> (bit + 1)) & 1u) ? v : ~v;  // the 1 value sits in the field's high bit
        }
      }
      for (; feeds; feeds &= feeds - 1) {
        const unsigned t = static_cast<unsigned>(std::countr_zero(feeds));
        held[t] |= in;
        if (held[t] == ~Word{0}) open &= ~(1u << t);
      }
    }
    if (open) return false;
  }
  return true;
}

bool sampled_complement_supercube(const CubeSet& f, const Word* outputs, Word* out) {
  const Shape& s = f.shape();
  std::fill(out, out + s.words, 0);
  bool found = false;
  const std::size_t n = f.size();
  // Per output asked for and round, the samples the cubes feeding it hold:
  // each cube's samples of the four rounds found at once and given to all
  // its outputs.
  struct Held {
    std::vector<Word> words;
  };
  std::vector<Word>& held = detail::thread_buffer<Held>().words;
  held.assign(4 * std::size_t{std::max(1u, s.outputs)}, 0);
  const Word* rounds[4];
  for (unsigned round = 0; round < 4; ++round) rounds[round] = round_samples(s.inputs, round);
  for (std::size_t q = 0; q < n; ++q) {
    const Word* c = f[q];
    Word asked = 0;
    for (unsigned i = s.input_words; i < s.words; ++i) asked |= c[i] & outputs[i];
    if (s.outputs > 0 && asked == 0) continue;
    Word in[4] = {~Word{0}, ~Word{0}, ~Word{0}, ~Word{0}};
    for (unsigned i = 0; i < s.input_words && (in[0] | in[1] | in[2] | in[3]); ++i) {
      const Word fixed = input_low_bits(s, i) & ~(c[i] & (c[i] >> 1));
      for (Word b = fixed; b; b &= b - 1) {
        const unsigned bit = static_cast<unsigned>(std::countr_zero(b));
        const Word flip =
            ((c[i] >> (bit + 1)) & 1u) ? 0 : ~Word{0};  // the 1 value sits in the field's high bit
        for (unsigned r = 0; r < 4; ++r) in[r] &= rounds[r][i * 32 + bit / 2] ^ flip;
      }
    }
    if ((in[0] | in[1] | in[2] | in[3]) == 0) continue;
    if (s.outputs == 0) {
      for (unsigned r = 0; r < 4; ++r) held[r] |= in[r];
      continue;
    }
    for (unsigned i = s.input_words; i < s.words; ++i)
      for (Word m = c[i] & outputs[i]; m; m &= m - 1) {
        Word* h =
            held.data() + 4 * ((i - s.input_words) * 64 + static_cast<std::size_t>(std::countr_zero(m)));
        for (unsigned r = 0; r < 4; ++r) h[r] |= in[r];
      }
  }
  for (unsigned round = 0; round < 4; ++round) {
    const Word* values = rounds[round];
    // The samples missing from some output, each output with a gap set; an
    // input takes each value some missing sample gives it.
    Word gaps = 0;
    for (unsigned k = 0; k < std::max(1u, s.outputs); ++k) {
      if (s.outputs > 0 && !output(s, outputs, k)) continue;
      const Word gap = ~held[4 * std::size_t{k} + round];
      if (gap == 0) continue;
      gaps |= gap;
      if (s.outputs > 0) set_output(s, out, k, true);
    }
    if (gaps == 0) continue;
    found = true;
    for (unsigned j = 0; j < s.inputs; ++j) {
      const unsigned v = ((gaps & ~values[j]) ? 1u : 0u) | ((gaps & values[j]) ? 2u : 0u);
      out[j / 32] |= Word{v} << (2 * (j % 32));
    }
  }
  if (found)
    for (unsigned i = s.input_words; i < s.words; ++i) out[i] |= s.full(i) & ~outputs[i];
  return found;
}

bool add_cofactor(const Shape& s, const Word* q, const Word* c, CubeSet& out) {
  if (!intersects(s, q, c)) return false;
  Word* r = out.add();
  for (unsigned i = 0; i < s.words; ++i) r[i] = q[i] | (~c[i] & s.full(i));
  return true;
}

namespace {

// `context` on the outputs that none of the `n` cubes at `cubes` feeds,
// written to `out`; false when there are none.
bool unfed_outputs(const Shape& s, const Word* cubes, std::size_t n, const Word* context, Word* out) {
  std::copy_n(context, s.words, out);
  bool some = false;
  for (unsigned i = s.input_words; i < s.words; ++i) {
    for (std::size_t c = 0; c < n; ++c) out[i] &= ~cubes[c * s.words + i];
    some |= out[i] != 0;
  }
  return some;
}

// Calls `emit` with each cube of the complement of the cube `q` inside the
// cube `context` (De Morgan): for each input `q` fixes, `context` with that
// input's other values, when it holds some; then `context` on the outputs
// `q` does not feed, when there are some. `piece` has room for one cube.
template <class Emit>
void complement_of_cube(const Shape& s, const Word* q, const Word* context, Word* piece, Emit&& emit) {
  for (unsigned j = 0; j < s.inputs; ++j) {
    const unsigned v = static_cast<unsigned>(input(q, j));
    if (v == 3) continue;
    std::copy_n(context, s.words, piece);
    set_input(piece, j, static_cast<Value>(static_cast<unsigned>(input(context, j)) & ~v));
    if (!is_empty(s, piece)) emit(piece);
  }
  if (unfed_outputs(s, q, 1, context, piece)) emit(piece);
}

// The cubes among the first `n` of `cubes` that hold some of the values
// `values` of input j, made free in j, written to `child`; returns how many.
std::size_t split_cubes(const Shape& s, const std::vector<Word>& cubes, std::size_t n, unsigned j,
                        unsigned values, std::vector<Word>& child) {
  const unsigned w = s.words;
  child.clear();
  child.reserve(n * w);
  std::size_t m = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const Word* q = cubes.data() + c * w;
    if ((static_cast<unsigned>(input(q, j)) & values) == 0) continue;
    child.insert(child.end(), q, q + w);
    set_input(child.data() + m * w, j, Value::free);
    ++m;
  }
  return m;
}

// Recursive split on the input fixed in the most cubes (both values first).
// Each branch covers the subspace of its split values (its context); what
// the complement holds there is added to one supercube, and a branch whose
// context that supercube already holds is skipped: it could add nothing.
class ComplementSupercube {
 public:
  ComplementSupercube(const Shape& s, const runtime::Deadline& d) : s_(s), d_(d), acc_(s.words, 0) {}

  void seed(const Word* c) { add(c); }

  /// The supercube found, or false when the complement is empty.
  bool result(Word* out) const {
    if (!found_) return false;
    std::copy(acc_.begin(), acc_.end(), out);
    return true;
  }

  void run(const std::vector<Word>& cubes, std::size_t n, std::vector<Word>& context) {
    if ((++calls_ & 255u) == 0) d_.check();
    const unsigned w = s_.words;
    if (found_ && contains(s_, acc_.data(), context.data())) return;
    if (n == 0) return add(context.data());
    for (std::size_t c = 0; c < n; ++c)
      if (is_universe(s_, cubes.data() + c * w)) return;
    if (n == 1) return single(cubes.data(), context);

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
        for (; z; z &= z - 1) ++zeros_[i * 32 + std::countr_zero(z) / 2];
        for (; o; o &= o - 1) ++ones_[i * 32 + std::countr_zero(o) / 2];
      }
    }
    if (!any) {
      // Every input free: the complement is, over all inputs, the outputs no cube feeds.
      std::vector<Word> rest(w);
      if (unfed_outputs(s_, cubes.data(), n, context.data(), rest.data())) add(rest.data());
      return;
    }
    unsigned split = 0;
    std::int64_t best = -1;
    for (unsigned j = 0; j < s_.inputs; ++j) {
      const std::int64_t binate = zeros_[j] > 0 && ones_[j] > 0 ? 1 : 0;
      const std::int64_t score =
          binate * (std::int64_t{1} << 40) + static_cast<std::int64_t>(zeros_[j] + ones_[j]);
      if (score > best) best = score, split = j;
    }
    // The half with fewer cubes first: its complement is the larger, and
    // it may make the other half's context part of the supercube already.
    const unsigned first = zeros_[split] >= ones_[split] ? 2u : 1u;
    const Value saved = input(context.data(), split);
    if (zeros_[split] == 0 || ones_[split] == 0) {
      // Unate in the split input: the half holding the literal's cubes has
      // the smaller complement, inside the other's but for the split input.
      // Once the other half is done, that half can only add the literal's
      // value to the split input, when its complement is not empty.
      std::vector<Word> child;
      child.reserve(n * w);
      std::size_t m = 0;
      for (std::size_t c = 0; c < n; ++c) {
        const Word* q = cubes.data() + c * w;
        if (input(q, split) != Value::free) continue;
        child.insert(child.end(), q, q + w);
        ++m;
      }
      set_input(context.data(), split, static_cast<Value>(first));
      run(child, m, context);
      set_input(context.data(), split, saved);
      const unsigned literal = 3u - first;
      if (!found_ || (static_cast<unsigned>(input(acc_.data(), split)) & literal) != 0) return;
      CubeSet all(s_);
      all.reserve(n);
      for (std::size_t c = 0; c < n; ++c) {
        Word* q = all.add();
        std::copy(cubes.data() + c * w, cubes.data() + (c + 1) * w, q);
        set_input(q, split, Value::free);
      }
      if (!may_be_tautology(all) || !tautology(all, d_)) {
        const unsigned have = static_cast<unsigned>(input(acc_.data(), split));
        set_input(acc_.data(), split, static_cast<Value>(have | literal));
      }
      return;
    }
    std::vector<Word> child;
    for (unsigned v : {first, 3u - first}) {
      const std::size_t m = split_cubes(s_, cubes, n, split, v, child);
      set_input(context.data(), split, static_cast<Value>(v));
      run(child, m, context);
    }
    set_input(context.data(), split, saved);
  }

 private:
  void add(const Word* c) {
    if (!found_) {
      std::copy(c, c + s_.words, acc_.begin());
      found_ = true;
    } else {
      for (unsigned i = 0; i < s_.words; ++i) acc_[i] |= c[i];
    }
  }

  void single(const Word* q, const std::vector<Word>& context) {
    std::vector<Word> piece(context.size());
    complement_of_cube(s_, q, context.data(), piece.data(), [&](const Word* c) { add(c); });
  }

  const Shape& s_;
  const runtime::Deadline& d_;
  std::vector<Word> acc_;
  bool found_ = false;
  unsigned calls_ = 0;
  std::vector<unsigned> zeros_, ones_;
};

}  // namespace

bool complement_supercube(const CubeSet& f, Word* out, const runtime::Deadline& deadline, const Word* seed) {
  const auto words = f.words();
  std::vector<Word> cubes(words.begin(), words.end());
  std::vector<Word> context(f.shape().full());
  ComplementSupercube run(f.shape(), deadline);
  if (seed) run.seed(seed);
  run.run(cubes, f.size(), context);
  return run.result(out);
}

namespace {

// Split on the input fixed in the most cubes; the halves' complements are
// joined, a cube found in both losing the split input.
class BoundedComplement {
 public:
  BoundedComplement(const Shape& s, std::size_t max_cubes, const runtime::Deadline& d)
      : s_(s), max_(max_cubes), d_(d) {}

  // Complement of the n cubes in `cubes`, appended to `out` (flat words).
  bool run(const std::vector<Word>& cubes, std::size_t n, std::vector<Word>& out) {
    if ((++calls_ & 255u) == 0) d_.check();
    if (calls_ > 4 * max_) return false;
    const unsigned w = s_.words;
    if (n == 0) {
      out.insert(out.end(), s_.full().begin(), s_.full().end());
      return true;
    }
    for (std::size_t c = 0; c < n; ++c)
      if (is_universe(s_, cubes.data() + c * w)) return true;
    std::vector<unsigned> count(s_.inputs, 0);
    bool any = false;
    for (std::size_t c = 0; c < n; ++c) {
      const Word* q = cubes.data() + c * w;
      for (unsigned i = 0; i < s_.input_words; ++i) {
        Word fixed = input_low_bits(s_, i) & ~(q[i] & (q[i] >> 1));
        any |= fixed != 0;
        for (; fixed; fixed &= fixed - 1) ++count[i * 32 + std::countr_zero(fixed) / 2];
      }
    }
    if (!any) {
      std::vector<Word> rest(w);
      if (unfed_outputs(s_, cubes.data(), n, s_.full().data(), rest.data()))
        out.insert(out.end(), rest.begin(), rest.end());
      return true;
    }
    if (n == 1) {
      std::vector<Word> piece(w);
      complement_of_cube(s_, cubes.data(), s_.full().data(), piece.data(),
                         [&](const Word* c) { out.insert(out.end(), c, c + w); });
      return out.size() / w <= max_;
    }
    unsigned split = 0;
    for (unsigned j = 1; j < s_.inputs; ++j)
      if (count[j] > count[split]) split = j;
    std::vector<Word> halves[2];
    std::vector<Word> child;
    for (unsigned v = 1; v <= 2; ++v) {
      const std::size_t m = split_cubes(s_, cubes, n, split, v, child);
      if (!run(child, m, halves[v - 1])) return false;
    }
    // Cubes in both halves keep the split input free; the rest take its value.
    const std::size_t n0 = halves[0].size() / w, n1 = halves[1].size() / w;
    std::vector<std::size_t> order(n0 + n1);
    for (std::size_t k = 0; k < n0 + n1; ++k) order[k] = k;
    const auto cube = [&](std::size_t k) {
      return k < n0 ? halves[0].data() + k * w : halves[1].data() + (k - n0) * w;
    };
    std::vector<char> both0(n0, 0), both1(n1, 0);
    detail::pair_equal(
        order, n0,
        [&](std::size_t a, std::size_t b) {
          const Word *x = cube(a), *y = cube(b);
          return std::lexicographical_compare(x, x + w, y, y + w);
        },
        [&](std::size_t a, std::size_t b) { both0[a] = both1[b - n0] = 1; });
    for (std::size_t a = 0; a < n0; ++a) {
      const std::size_t at = out.size();
      out.insert(out.end(), halves[0].begin() + a * w, halves[0].begin() + (a + 1) * w);
      if (!both0[a]) set_input(out.data() + at, split, Value::zero);
    }
    for (std::size_t b = 0; b < n1; ++b) {
      if (both1[b]) continue;
      const std::size_t at = out.size();
      out.insert(out.end(), halves[1].begin() + b * w, halves[1].begin() + (b + 1) * w);
      set_input(out.data() + at, split, Value::one);
    }
    return out.size() / w <= max_;
  }

 private:
  const Shape& s_;
  std::size_t max_;
  const runtime::Deadline& d_;
  std::size_t calls_ = 0;
};

}  // namespace

bool bounded_complement(const CubeSet& f, std::size_t max_cubes, CubeSet& out,
                        const runtime::Deadline& deadline) {
  const auto words = f.words();
  std::vector<Word> cubes(words.begin(), words.end()), result;
  BoundedComplement run(f.shape(), max_cubes, deadline);
  if (!run.run(cubes, f.size(), result)) return false;
  out = CubeSet(f.shape());
  out.reserve(result.size() / std::max(1u, f.shape().words));
  for (std::size_t i = 0; i + f.shape().words <= result.size(); i += f.shape().words)
    out.add(result.data() + i);
  return true;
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
