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
#include <span>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

Cost cost_of(const CubeSet& f) { return {f.size(), f.literals()}; }

PointSampler::PointSampler(const CubeSet& f) : f_(f) {
  const Shape& s = f.shape();
  by_output_.resize(s.outputs);
  for (std::uint32_t q = 0; q < f.size(); ++q) {
    for (unsigned k = 0; k < s.outputs; ++k)
      if (model::output(s, f[q], k)) by_output_[k].push_back(q);
  }
  values_.resize(s.inputs);
  for (unsigned j = 0; j < s.inputs; ++j) {
    values_[j] = model::sample_values(j);
  }
}

Word PointSampler::samples_in(const Word* cube, const Word* c) const {
  const Shape& s = f_.shape();
  Word in = ~Word{0};
  for (unsigned i = 0; i < s.input_words && in; ++i) {
    // The inputs the cube fixes and c leaves free.
    const Word both = model::detail::fixed(cube[i]) & c[i] & (c[i] >> 1);
    for (Word m = both; m && in; m &= m - 1) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(m));
      const Word v = values_[i * 32 + bit / 2];
      in &= ((cube[i] >> (bit + 1)) & 1u) ? v : ~v;  // the 1 value sits in the field's high bit
    }
  }
  return in;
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
      held |= samples_in(cube, c);
      if (held == ~Word{0}) break;
    }
    if (held != ~Word{0}) return false;
  }
  return true;
}

void PointSampler::may_raise(const Word* c, std::vector<char>& input_ok, std::vector<char>& output_ok) const {
  const Shape& s = f_.shape();
  const unsigned iw = s.input_words;
  input_ok.assign(s.inputs, 1);
  output_ok.assign(s.outputs, 1);
  // The outputs an input raise is sampled on: the first four of c's, as in may_cover.
  unsigned tested[4];
  unsigned nt = 0;
  for (unsigned k = 0; k < s.outputs && nt < 4; ++k)
    if (model::output(s, c, k)) tested[nt++] = k;
  std::vector<Word> held_in(static_cast<std::size_t>(s.inputs) * nt, 0), held_out(s.outputs, 0);
  for (std::size_t q = 0; q < f_.size(); ++q) {
    const Word* cube = f_[q];
    // The inputs where the cube and c share no value: more than one, and no
    // single raise brings the cube into the region.
    unsigned apart = 0, where = 0;
    for (unsigned i = 0; i < iw && apart < 2; ++i) {
      const Word e = model::empty_fields(s, i, c[i] & cube[i]);
      if (e == 0) continue;
      apart = apart != 0 || (e & (e - 1)) != 0 ? 2 : 1;
      where = i * 32 + static_cast<unsigned>(std::countr_zero(e)) / 2;
    }
    if (apart >= 2) continue;
    // The samples the cube holds, over the inputs c leaves free.
    const Word in = samples_in(cube, c);
    if (in == 0) continue;
    if (apart == 1) {
      // Only the raise of input `where` to the cube's value meets it.
      for (unsigned t = 0; t < nt; ++t)
        if (model::output(s, cube, tested[t])) held_in[std::size_t{where} * nt + t] |= in;
      continue;
    }
    // The cube meets c: it meets each input raise where it is free, and each
    // output raise of an output it feeds.
    for (unsigned i = 0; i < iw; ++i) {
      const Word both = model::detail::fixed(c[i]) & cube[i] & (cube[i] >> 1) & model::detail::kLow;
      for (Word m = both; m; m &= m - 1) {
        const unsigned j = i * 32 + static_cast<unsigned>(std::countr_zero(m)) / 2;
        for (unsigned t = 0; t < nt; ++t)
          if (model::output(s, cube, tested[t])) held_in[std::size_t{j} * nt + t] |= in;
      }
    }
    for (unsigned i = iw; i < s.words; ++i)
      for (Word m = cube[i] & ~c[i]; m; m &= m - 1)
        held_out[(i - iw) * 64 + static_cast<unsigned>(std::countr_zero(m))] |= in;
  }
  for (unsigned j = 0; j < s.inputs; ++j)
    for (unsigned t = 0; t < nt; ++t)
      if (held_in[std::size_t{j} * nt + t] != ~Word{0}) input_ok[j] = 0;
  for (unsigned k = 0; k < s.outputs; ++k)
    if (held_out[k] != ~Word{0}) output_ok[k] = 0;
}

OffColumns::OffColumns(const CubeSet& off) : set_words((off.size() + 63) / 64) {
  const Shape& s = off.shape();
  bits_.assign(static_cast<std::size_t>(s.words) * 64 * set_words, 0);
  feeding_.assign(set_words, 0);
  for (std::size_t r = 0; r < off.size(); ++r) {
    const Word* q = off[r];
    for (unsigned i = s.input_words; i < s.words; ++i)
      if (q[i]) feeding_[r / 64] |= Word{1} << (r % 64);
    for (unsigned i = 0; i < s.words; ++i) {
      // An input field takes part only where the cube fixes it: one of its two bits.
      Word m = q[i];
      if (i < s.input_words) {
        const Word free_low = q[i] & (q[i] >> 1) & model::detail::kLow;
        m &= ~(free_low | (free_low << 1));
      }
      for (; m; m &= m - 1)
        bits_[(i * 64 + static_cast<std::size_t>(std::countr_zero(m))) * set_words + r / 64] |= Word{1}
                                                                                                << (r % 64);
    }
  }
}

namespace {

/// The targets of an expansion by columns: per part (bit of a cube), the
/// set of cubes holding it, as bits over their places in a fixed order;
/// the targets are the places in `among`, and `slot[place]` - `first` their
/// index among the targets.
struct TargetColumns {
  const Word* columns = nullptr;  ///< part p's set at p * words
  std::size_t words = 0;
  const Word* among = nullptr;
  const std::uint32_t* slot = nullptr;
  std::size_t first = 0;
  const Word* column(std::size_t part) const { return columns + part * words; }
};

/// The buffers of `expand_against_off`.
struct ExpandBuffers {
  std::vector<Word> free, blocked, kill, grown, kills, active_set, apart_set, may, outside, beyond;
  std::vector<Word> ones, twos, fixed_apart, shared_out, free_out, singles, kept_apart;
  std::vector<std::uint32_t> candidates, held_early, feasible, hits, held, live_words, active;
};

/// Expansion against the OFF-set, for cubes of `IW` input words and `W`
/// words in all (0: as the shape says; fixed counts let the compiler unroll
/// the word loops of the common small shapes).
/// `held_counts`, when given, holds per part how many targets hold it;
/// `columns`, when given, is the OFF-set's (`OffColumns`); `outputs_first`
/// as in `Space`; `by_place`, when given, the targets by columns.
template <unsigned IW, unsigned W>
bool expand_against_off(const Shape& s, Word* c, const Word* allowed, const CubeSet& off,
                        std::span<const Word* const> targets, std::vector<char>* covered,
                        const std::uint32_t* held_counts, const OffColumns* columns, bool outputs_first,
                        const TargetColumns* by_place, const runtime::Deadline& d) {
  const unsigned w = W ? W : s.words;
  const unsigned iw = IW ? IW : s.input_words;
  Word low[IW ? IW : 1];
  std::vector<Word> low_dynamic;
  Word* low_bits = low;
  if (IW == 0) {
    low_dynamic.resize(iw);
    low_bits = low_dynamic.data();
  }
  for (unsigned i = 0; i < iw; ++i) low_bits[i] = model::input_low_bits(s, i);
  // a ∩ b holds a minterm of some output.
  auto meets = [&](const Word* a, const Word* b) {
    for (unsigned i = 0; i < iw; ++i) {
      const Word x = a[i] & b[i];
      if (((x | (x >> 1)) & low_bits[i]) != low_bits[i]) return false;
    }
    if (w == iw) return true;
    Word any = 0;
    for (unsigned i = iw; i < w; ++i) any |= a[i] & b[i];
    return any != 0;
  };
  auto holds = [&](const Word* a, const Word* b) {
    Word acc = 0;
    for (unsigned i = 0; i < w; ++i) acc |= b[i] & ~a[i];
    return acc == 0;
  };
  const std::size_t off_size = off.size();
  // The buffers, kept by the thread from one call to the next.
  ExpandBuffers& buffers = model::detail::thread_buffer<ExpandBuffers>();
  bool any_free = false;
  std::vector<Word>& free = buffers.free;
  free.assign(w, 0);
  for (unsigned i = 0; i < w; ++i) {
    free[i] = allowed[i] & ~c[i] & s.full(i);
    any_free |= free[i] != 0;
  }
  // With the columns (and outputs), each round works on sets of OFF cubes
  // a word at a time (`column_round`), the first one finding whether c
  // meets the OFF-set.
  const bool by_columns = columns && w > iw;
  if (by_columns && any_free) {
  } else if (columns && w > iw) {
    // Only an OFF cube feeding one of c's outputs, and fixing no input that
    // c fixes to the other value, may meet c.
    std::vector<Word> may(columns->set_words, 0);
    for (unsigned i = iw; i < w; ++i)
      for (Word m = c[i]; m; m &= m - 1) {
        const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
        for (std::size_t k = 0; k < may.size(); ++k) may[k] |= column[k];
      }
    for (unsigned i = 0; i < iw; ++i) {
      const Word fixed_low = low_bits[i] & ~(c[i] & (c[i] >> 1));
      // The value c does not take at each input it fixes.
      for (Word m = ~c[i] & (fixed_low | (fixed_low << 1)); m; m &= m - 1) {
        const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
        for (std::size_t k = 0; k < may.size(); ++k) may[k] &= ~column[k];
      }
    }
    for (std::size_t k = 0; k < may.size(); ++k)
      for (Word m = may[k]; m; m &= m - 1)
        if (meets(c, off[k * 64 + static_cast<unsigned>(std::countr_zero(m))])) return false;
  } else {
    for (std::size_t r = 0; r < off_size; ++r)
      if (meets(c, off[r])) return false;
  }
  std::vector<Word>&blocked = buffers.blocked, &kill_dynamic = buffers.kill, &grown = buffers.grown;
  blocked.assign(w, 0);
  kill_dynamic.assign(W ? 0 : w, 0);
  grown.assign(w, 0);
  Word kill_fixed[W ? W : 1];
  Word* const kill = W ? kill_fixed : kill_dynamic.data();
  // Targets still worth trying: not yet inside c, and needing only free
  // parts. Both only grow false as c grows and parts are lowered: every
  // target is a candidate until the first look at them sifts them.
  std::vector<std::uint32_t>&candidates = buffers.candidates, &held_early = buffers.held_early;
  candidates.resize(targets.size());
  std::iota(candidates.begin(), candidates.end(), 0u);
  held_early.clear();
  bool sifted = false;
  // With the targets by columns: the targets holding a part outside c (in
  // `outside`), and those holding one outside c and the free parts (in
  // `beyond`).
  auto targets_outside = [&] {
    const std::size_t tw = by_place->words;
    std::vector<Word>&outside = buffers.outside, &beyond = buffers.beyond;
    outside.assign(tw, 0);
    beyond.assign(tw, 0);
    for (unsigned i = 0; i < w; ++i)
      for (Word m = s.full(i) & ~c[i]; m; m &= m - 1) {
        const Word b = m & (~m + 1);
        const Word* column = by_place->column(i * 64 + static_cast<unsigned>(std::countr_zero(b)));
        for (std::size_t k = 0; k < tw; ++k) outside[k] |= column[k];
        if (!(free[i] & b))
          for (std::size_t k = 0; k < tw; ++k) beyond[k] |= column[k];
      }
  };
  auto target_of = [&](std::size_t k, Word m) {
    return static_cast<std::uint32_t>(by_place->slot[k * 64 + static_cast<unsigned>(std::countr_zero(m))] -
                                      by_place->first);
  };

  // Per part: how many active OFF cubes it would unblock, and how many
  // targets hold it (counted once). With the OFF-set's columns, an active
  // cube blocks an input part exactly when it fixes the input to that value,
  // and an output part when it holds the output and shares none with c: the
  // counts are those of the active cubes (of those sharing no output) in the
  // part's column. Without them, the blocking parts of each active cube.
  std::vector<std::uint32_t>&hits = buffers.hits, &held = buffers.held;
  held.clear();
  if (held_counts) held.assign(held_counts, held_counts + static_cast<std::size_t>(w) * 64);
  std::vector<Word>& kills = buffers.kills;
  const std::size_t set_words = columns ? columns->set_words : 0;
  std::vector<Word>&active_set = buffers.active_set, &apart_set = buffers.apart_set, &may = buffers.may;
  for (auto* v : {&active_set, &apart_set, &may}) v->assign(set_words, 0);
  std::vector<std::uint32_t>& live_words = buffers.live_words;
  live_words.clear();
  // The active cubes: `active_set` when by columns, else this list.
  std::vector<std::uint32_t>& active = buffers.active;
  active.resize(by_columns ? 0 : off_size);
  std::iota(active.begin(), active.end(), 0u);
  std::vector<Word>&ones = buffers.ones, &twos = buffers.twos, &fixed_apart = buffers.fixed_apart,
  &shared_out = buffers.shared_out, &free_out = buffers.free_out, &singles = buffers.singles,
  &kept_apart = buffers.kept_apart;
  if (by_columns) {
    for (std::size_t r = 0; r < off_size; r += 64)
      active_set[r / 64] = off_size - r >= 64 ? ~Word{0} : (Word{1} << (off_size - r)) - 1;
    for (auto* v : {&ones, &twos, &fixed_apart, &shared_out, &free_out, &singles, &kept_apart})
      v->assign(set_words, 0);
  }
  // One round of the scan below on sets of OFF cubes. Every active cube
  // gets its count of blocking variables (0, 1 or more: bit-sliced in
  // `ones`, `twos`) at once. The cubes with one left lower their parts in
  // the order of the cubes, which a scan sees as it goes: a cube with more
  // is dropped when one of its parts was lowered by a cube before it (its
  // outputs, when apart: all of its free ones were).
  bool first_round = true;
  auto column_round = [&] {
    std::size_t lo = 0, hi = set_words;
    while (lo < hi && active_set[lo] == 0) ++lo;
    while (hi > lo && active_set[hi - 1] == 0) --hi;
    std::fill(apart_set.begin(), apart_set.end(), 0);
    for (std::size_t k = lo; k < hi; ++k)
      ones[k] = twos[k] = fixed_apart[k] = shared_out[k] = free_out[k] = 0;
    // The inputs c fixes: the value it lacks is a blocking part of every
    // cube in its column; one that can no longer be raised keeps them off.
    auto each_missing = [&](auto&& f) {
      for (unsigned i = 0; i < iw; ++i) {
        const Word fixed_low = low_bits[i] & ~(c[i] & (c[i] >> 1));
        for (Word m = ~c[i] & (fixed_low | (fixed_low << 1)); m; m &= m - 1) f(i, m & (~m + 1));
      }
    };
    each_missing([&](unsigned i, Word b) {
      const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(b)));
      if (free[i] & b) {
        for (std::size_t k = lo; k < hi; ++k) twos[k] |= ones[k] & column[k], ones[k] |= column[k];
      } else {
        for (std::size_t k = lo; k < hi; ++k) fixed_apart[k] |= column[k];
      }
    });
    for (unsigned i = iw; i < w; ++i) {
      for (Word m = c[i]; m; m &= m - 1) {
        const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
        for (std::size_t k = lo; k < hi; ++k) shared_out[k] |= column[k];
      }
    }
    // The cubes holding a free output: where every output is in c or free,
    // those that share none with c feed some output at all.
    bool dead_outputs = false;
    for (unsigned i = iw; i < w; ++i) dead_outputs |= (s.full(i) & ~(c[i] | free[i])) != 0;
    if (dead_outputs) {
      for (unsigned i = iw; i < w; ++i)
        for (Word m = free[i]; m; m &= m - 1) {
          const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
          for (std::size_t k = lo; k < hi; ++k) free_out[k] |= column[k];
        }
    } else {
      const Word* feeding = columns->feeding();
      for (std::size_t k = lo; k < hi; ++k) free_out[k] = feeding[k] & ~shared_out[k];
    }
    if (first_round) {
      // Only an OFF cube sharing an output with c, and fixing no input that
      // c fixes to the other value, may meet c.
      first_round = false;
      for (std::size_t k = lo; k < hi; ++k)
        for (Word m = shared_out[k] & ~(ones[k] | fixed_apart[k]); m; m &= m - 1)
          if (meets(c, off[k * 64 + static_cast<unsigned>(std::countr_zero(m))])) return false;
    }
    Word any_apart_single = 0;
    for (std::size_t k = lo; k < hi; ++k) {
      // Sharing no output with c is one more blocking variable, while one of
      // the cube's outputs may still be raised.
      const Word apart = ~shared_out[k] & free_out[k];
      twos[k] |= ones[k] & apart, ones[k] |= apart;
      const Word live = active_set[k] & ~fixed_apart[k] & (shared_out[k] | free_out[k]);
      singles[k] = live & ones[k] & ~twos[k];
      active_set[k] = live & twos[k];
      any_apart_single |= singles[k] & apart;
    }
    // The first single cube holding `column` (among `extra`, when given);
    // set_words * 64 when none.
    auto first_single = [&](const Word* column, const Word* extra) {
      for (std::size_t k = lo; k < hi; ++k) {
        Word m = singles[k] & column[k];
        if (extra) m &= extra[k];
        if (m) return k * 64 + static_cast<std::size_t>(std::countr_zero(m));
      }
      return set_words * 64;
    };
    each_missing([&](unsigned i, Word b) {
      if (!(free[i] & b)) return;
      const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(b)));
      const std::size_t first = first_single(column, nullptr);
      if (first == set_words * 64) return;
      free[i] &= ~b;
      // Cubes after the first single one find the part lowered.
      std::size_t k = first / 64;
      active_set[k] &= ~(column[k] & ~((Word{2} << (first % 64)) - 1));
      for (++k; k < hi; ++k) active_set[k] &= ~column[k];
    });
    // Without a single cube apart, no output is lowered and every live cube
    // apart holds a free one.
    for (std::size_t k = lo; k < hi && any_apart_single; ++k) {
      kept_apart[k] = shared_out[k];
      fixed_apart[k] = ~shared_out[k];  // now: apart from c's outputs
    }
    for (unsigned i = iw; i < w && any_apart_single; ++i) {
      for (Word m = free[i]; m; m &= m - 1) {
        const Word b = m & (~m + 1);
        const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(b)));
        const std::size_t first = first_single(column, fixed_apart.data());
        // Apart cubes before the first single one holding the output may still raise it.
        std::size_t k = lo;
        if (first != set_words * 64) {
          free[i] &= ~b;
          for (; k < first / 64; ++k) kept_apart[k] |= column[k];
          kept_apart[k] |= column[k] & ((Word{1} << (first % 64)) - 1);
        } else {
          for (; k < hi; ++k) kept_apart[k] |= column[k];
        }
      }
    }
    for (std::size_t k = lo; k < hi; ++k) {
      if (any_apart_single) active_set[k] &= kept_apart[k];
      apart_set[k] = active_set[k] & ~shared_out[k];
    }
    // A free part stays blocked while an active cube depends on it.
    for (unsigned i = 0; i < w; ++i) {
      blocked[i] = 0;
      for (Word m = free[i]; m; m &= m - 1) {
        const Word b = m & (~m + 1);
        const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(b)));
        const Word* set = i < iw ? active_set.data() : apart_set.data();
        for (std::size_t k = lo; k < hi; ++k)
          if (column[k] & set[k]) {
            blocked[i] |= b;
            break;
          }
      }
    }
    return true;
  };
  while (any_free) {
    d.check();
    if (by_columns) {
      if (!column_round()) return false;
    } else {
      std::fill(blocked.begin(), blocked.end(), 0);
      if (columns) {
        std::fill(active_set.begin(), active_set.end(), 0);
        std::fill(apart_set.begin(), apart_set.end(), 0);
      } else {
        kills.resize(active.size() * w);
      }
      std::size_t kept = 0;
      for (std::uint32_t r : active) {
        const Word* q = off[r];
        // Whether r has a blocking part left (some), and more than one (more).
        bool some = false, more = false, permanent = false;
        for (unsigned i = 0; i < iw; ++i) {
          const Word x = c[i] & q[i];
          const Word e = low_bits[i] & ~(x | (x >> 1));
          const Word k = q[i] & (e | (e << 1));
          permanent |= (k & ~free[i]) != 0;
          const Word part = k & free[i];
          kill[i] = part;
          more |= (part & (part - 1)) != 0 || (some && part != 0);
          some |= part != 0;
        }
        if (permanent) continue;
        Word shared = 0;
        for (unsigned i = iw; i < w; ++i) shared |= c[i] & q[i];
        const bool apart = shared == 0 && w > iw;
        if (apart) {
          Word any = 0;
          for (unsigned i = iw; i < w; ++i) {
            kill[i] = q[i] & free[i];
            any |= kill[i];
          }
          if (any == 0) continue;
          more |= some;
          some = true;
        } else {
          for (unsigned i = iw; i < w; ++i) kill[i] = 0;
        }
        if (!more) {
          // One way left to keep r off: never raise the parts that remove it.
          for (unsigned i = 0; i < w; ++i) free[i] &= ~kill[i];
          continue;
        }
        for (unsigned i = 0; i < w; ++i) blocked[i] |= kill[i];
        if (columns) {
          active_set[r / 64] |= Word{1} << (r % 64);
          if (apart) apart_set[r / 64] |= Word{1} << (r % 64);
        } else {
          std::copy_n(kill, w, kills.data() + kept * w);
        }
        active[kept++] = r;
      }
      active.resize(kept);
    }
    // The words of the active set that hold some cube.
    live_words.clear();
    for (std::size_t k = 0; k < set_words; ++k)
      if (active_set[k]) live_words.push_back(static_cast<std::uint32_t>(k));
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
    std::vector<std::uint32_t>& feasible = buffers.feasible;
    feasible.clear();
    std::size_t left = 0;
    // Whether `g` meets an active OFF cube: with the columns, only the
    // active cubes feeding one of g's outputs and fixing no input g fixes to
    // the other value are looked at.
    auto meets_active = [&](const Word* g) {
      if (!columns || w == iw) {
        for (std::uint32_t r : active)
          if (meets(g, off[r])) return true;
        return false;
      }
      for (std::uint32_t k : live_words) may[k] = 0;
      for (unsigned i = iw; i < w; ++i)
        for (Word m = g[i]; m; m &= m - 1) {
          const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
          for (std::uint32_t k : live_words) may[k] |= column[k] & active_set[k];
        }
      for (unsigned i = 0; i < iw; ++i) {
        const Word fixed_low = low_bits[i] & ~(g[i] & (g[i] >> 1));
        for (Word m = ~g[i] & (fixed_low | (fixed_low << 1)); m; m &= m - 1) {
          const Word* column = columns->column(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
          for (std::uint32_t k : live_words) may[k] &= ~column[k];
        }
      }
      for (std::uint32_t k : live_words)
        for (Word m = may[k]; m; m &= m - 1)
          if (meets(g, off[k * 64 + static_cast<unsigned>(std::countr_zero(m))])) return true;
      return false;
    };
    if (by_place && !sifted) {
      // The first sift by columns: the targets c holds, and those it may
      // reach, in order.
      targets_outside();
      candidates.clear();
      for (std::size_t k = 0; k < by_place->words; ++k) {
        const Word among = by_place->among[k];
        for (Word m = among & ~buffers.outside[k]; m; m &= m - 1) held_early.push_back(target_of(k, m));
        for (Word m = among & buffers.outside[k] & ~buffers.beyond[k]; m; m &= m - 1)
          candidates.push_back(target_of(k, m));
      }
    }
    sifted = true;
    for (std::uint32_t t : candidates) {
      const Word* q = targets[t];
      Word outside = 0, beyond = 0;  // parts of q outside c, and outside c and the free parts
      for (unsigned i = 0; i < w; ++i) {
        outside |= q[i] & ~c[i];
        beyond |= q[i] & ~(c[i] | free[i]);
      }
      if (outside == 0) held_early.push_back(t);
      if (outside == 0 || beyond != 0) continue;
      for (unsigned i = 0; i < w; ++i) grown[i] = c[i] | q[i];
      if (meets_active(grown.data())) continue;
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
        for (std::uint32_t u : feasible) score += holds(grown.data(), targets[u]);
        for (unsigned i = 0; i < w; ++i) raised += model::detail::bits(targets[t][i] & ~c[i]);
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
    // of those the one most cubes of the cover hold; with `outputs_first`,
    // any output before any input (the prime feeds as many outputs as it
    // can, which other cubes may then share).
    // Active OFF cubes that the raise of `bit` (a free part) unblocks; the
    // count stops once past `limit`, where the part can no longer be chosen.
    auto hits_of = [&](std::size_t bit, std::uint32_t limit) -> std::uint32_t {
      if (!columns) return hits[bit];
      const Word* column = columns->column(bit);
      const Word* set = bit / 64 < iw ? active_set.data() : apart_set.data();
      std::uint32_t n = 0;
      for (std::uint32_t k : live_words)
        if (const Word both = column[k] & set[k]) {
          n += model::detail::bits(both);
          if (n > limit) break;
        }
      return n;
    };
    if (!columns) {
      hits.assign(static_cast<std::size_t>(w) * 64, 0);
      for (std::size_t a = 0; a < active.size(); ++a)
        for (unsigned i = 0; i < w; ++i)
          for (Word k = kills[a * w + i]; k; k &= k - 1) ++hits[i * 64 + std::countr_zero(k)];
    }
    if (held.empty()) {
      held.assign(static_cast<std::size_t>(w) * 64, 0);
      for (const Word* t : targets)
        for (unsigned i = 0; i < w; ++i)
          for (Word k = t[i]; k; k &= k - 1) ++held[i * 64 + std::countr_zero(k)];
    }
    std::size_t best_bit = 0;
    std::uint32_t best_hits = 0;
    std::size_t best_count = 0;
    bool first = true;
    bool outputs_free = false;
    if (outputs_first)
      for (unsigned i = iw; i < w; ++i) outputs_free |= free[i] != 0;
    for (unsigned i = outputs_free ? iw : 0; i < w; ++i) {
      for (Word k = free[i]; k; k &= k - 1) {
        const unsigned b = static_cast<unsigned>(std::countr_zero(k));
        const std::size_t bit = i * 64 + b;
        const std::size_t count = held[bit];
        const std::uint32_t h = hits_of(bit, first ? ~std::uint32_t{0} : best_hits);
        if (first || h < best_hits || (h == best_hits && count > best_count)) {
          best_bit = bit, best_hits = h, best_count = count, first = false;
        }
      }
    }
    c[best_bit / 64] |= Word{1} << (best_bit % 64);
    free[best_bit / 64] &= ~(Word{1} << (best_bit % 64));
  }
  // The targets c holds: those it held when they were sifted out, and of
  // those left, the ones it holds now (one sifted out otherwise could not
  // be reached, or met an OFF cube once joined to c).
  if (covered && by_place && !sifted) {
    targets_outside();
    for (std::size_t k = 0; k < by_place->words; ++k)
      for (Word m = by_place->among[k] & ~buffers.outside[k]; m; m &= m - 1) (*covered)[target_of(k, m)] = 1;
  } else if (covered) {
    for (std::uint32_t t : held_early) (*covered)[t] = 1;
    for (std::uint32_t t : candidates)
      if (holds(c, targets[t])) (*covered)[t] = 1;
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
                   const PointSampler& sampler, const CubeIndex* index, std::span<const Word* const> targets,
                   std::vector<char>* covered, const runtime::Deadline& d) {
  const unsigned w = s.words;
  const CubeSet none(s);
  std::vector<Word> free(w), grown(w);
  auto inside = [&](const Word* region) {
    return sampler.may_cover(region) && covered_by(region, on_dc, nullptr, on_dc.size(), none, d, index);
  };
  for (unsigned i = 0; i < w; ++i) free[i] = allowed[i] & ~c[i] & s.full(i);
  std::vector<std::pair<std::size_t, std::uint32_t>> near;
  for (std::uint32_t t = 0; t < targets.size(); ++t) {
    std::size_t raised = 0;
    bool reachable = true;
    for (unsigned i = 0; i < w; ++i) {
      reachable &= (targets[t][i] & ~(c[i] | free[i])) == 0;
      raised += static_cast<std::size_t>(model::detail::bits(targets[t][i] & ~c[i]));
    }
    if (reachable && raised > 0) near.emplace_back(raised, t);
  }
  constexpr std::size_t kTargetTries = 24;
  // Only the nearest few are tried.
  const auto tried = near.begin() + static_cast<std::ptrdiff_t>(std::min(near.size(), kTargetTries));
  std::partial_sort(near.begin(), tried, near.end());
  // The samples rule out most single raises at once; they are sampled again
  // after each raise. A raise of several parts holds the region of each
  // part's raise alone: one ruled out rules it out.
  std::vector<char> input_ok, output_ok;
  bool sampled = false;
  auto part_ok = [&](unsigned bit) {
    if (!sampled) sampler.may_raise(c, input_ok, output_ok), sampled = true;
    const unsigned word = bit / 64;
    return word < s.input_words ? input_ok[word * 32 + (bit % 64) / 2] != 0
                                : output_ok[(word - s.input_words) * 64 + bit % 64] != 0;
  };
  for (std::size_t k = 0; k < near.size() && k < kTargetTries; ++k) {
    d.check();
    const Word* t = targets[near[k].second];
    bool reachable = true, inside_c = true;
    for (unsigned i = 0; i < w; ++i) {
      reachable &= (t[i] & ~(c[i] | free[i])) == 0;
      inside_c &= (t[i] & ~c[i]) == 0;
      grown[i] = c[i] | t[i];
    }
    if (!reachable || inside_c) continue;
    bool ruled_out = false;
    for (unsigned i = 0; i < w && !ruled_out; ++i)
      for (Word m = t[i] & ~c[i]; m && !ruled_out; m &= m - 1)
        ruled_out = !part_ok(i * 64 + static_cast<unsigned>(std::countr_zero(m)));
    if (ruled_out || !inside(grown.data())) continue;
    for (unsigned i = 0; i < w; ++i) {
      c[i] = grown[i];
      free[i] &= ~c[i];
    }
    sampled = false;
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
    if (!part_ok(bit)) continue;
    added_region(s, c, bit, grown.data());
    if (covered_by(grown.data(), on_dc, nullptr, on_dc.size(), none, d, index)) {
      c[bit / 64] |= Word{1} << (bit % 64);
      sampled = false;
    }
  }
  if (covered) {
    for (std::size_t t = 0; t < targets.size(); ++t)
      if (model::contains(s, c, targets[t])) (*covered)[t] = 1;
  }
  return true;
}

bool expand_one(const Shape& s, Word* c, const Word* allowed, const Space& space,
                std::span<const Word* const> targets, std::vector<char>* covered,
                const std::uint32_t* held_counts, const runtime::Deadline& d,
                const TargetColumns* by_place = nullptr) {
  if (space.off) {
    if (s.input_words == 1 && s.words == 2)
      return expand_against_off<1, 2>(s, c, allowed, *space.off, targets, covered, held_counts,
                                      space.off_columns, space.outputs_first, by_place, d);
    if (s.input_words == 2 && s.words == 3)
      return expand_against_off<2, 3>(s, c, allowed, *space.off, targets, covered, held_counts,
                                      space.off_columns, space.outputs_first, by_place, d);
    return expand_against_off<0, 0>(s, c, allowed, *space.off, targets, covered, held_counts,
                                    space.off_columns, space.outputs_first, by_place, d);
  }
  return expand_inside(s, c, allowed, *space.on_dc, *space.sampler, space.on_dc_index, targets, covered, d);
}

}  // namespace

bool expand_cube(const Shape& s, Word* c, const Word* allowed, const Space& space,
                 const std::vector<const Word*>& targets, std::vector<char>* covered,
                 const runtime::Deadline& d, const std::uint32_t* held_counts) {
  return expand_one(s, c, allowed, space, targets, covered, held_counts, d);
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

  // Per part: how many cubes not yet done hold it (the targets' counts).
  std::vector<std::uint32_t> held = column;
  auto set_done = [&](std::uint32_t j) {
    for (unsigned i = 0; i < s.words; ++i)
      for (Word k = f[j][i]; k; k &= k - 1) --held[i * 64 + std::countr_zero(k)];
  };
  CubeSet out(s);
  out.reserve(n);
  std::vector<Word> c(s.words);
  // The cubes not yet done, in order, from `next` on; the cubes a prime
  // covers are taken out after each expansion.
  std::vector<const Word*> targets(n);
  std::vector<std::uint32_t> target_index = order, place(n);
  for (std::size_t o = 0; o < n; ++o) targets[o] = f[order[o]];
  std::iota(place.begin(), place.end(), 0u);
  // Against the OFF-set by columns, the targets by columns too: per part,
  // the places (in `order`) of the cubes holding it; the places of the
  // cubes not yet done; each place's slot in `targets`.
  const bool by_columns = space.off && space.off_columns && s.words > s.input_words;
  const std::size_t tw = (n + 63) / 64;
  std::vector<Word> target_columns, among;
  std::vector<std::uint32_t> slot;
  if (by_columns) {
    target_columns.assign(std::size_t{s.words} * 64 * tw, 0);
    among.assign(tw, 0);
    for (std::size_t o = 0; o < n; ++o) {
      for (unsigned i = 0; i < s.words; ++i)
        for (Word k = targets[o][i]; k; k &= k - 1)
          target_columns[(i * 64 + static_cast<std::size_t>(std::countr_zero(k))) * tw + o / 64] |=
              Word{1} << (o % 64);
      among[o / 64] |= Word{1} << (o % 64);
    }
    slot = place;
  }
  std::vector<char> hit;
  for (std::size_t next = 0; next < targets.size();) {
    const std::uint32_t j = target_index[next];
    if (by_columns) among[place[next] / 64] &= ~(Word{1} << (place[next] % 64));
    ++next;
    set_done(j);
    const std::span<const Word* const> rest(targets.data() + next, targets.size() - next);
    std::copy(f[j], f[j] + s.words, c.begin());
    hit.assign(rest.size(), 0);
    const TargetColumns by_place{target_columns.data(), tw, among.data(), slot.data(), next};
    if (expand_one(s, c.data(), s.full().data(), space, rest, &hit, held.data(), d,
                   by_columns ? &by_place : nullptr)) {
      std::size_t kept = next;
      for (std::size_t t = 0; t < rest.size(); ++t) {
        if (hit[t]) {
          set_done(target_index[next + t]);
          if (by_columns) among[place[next + t] / 64] &= ~(Word{1} << (place[next + t] % 64));
        } else {
          targets[kept] = targets[next + t];
          target_index[kept] = target_index[next + t];
          place[kept] = place[next + t];
          if (by_columns) slot[place[kept]] = static_cast<std::uint32_t>(kept);
          ++kept;
        }
      }
      targets.resize(kept);
      target_index.resize(kept);
      place.resize(kept);
    }
    out.add(c.data());
  }
  model::remove_contained(out);
  f = std::move(out);
}

}  // namespace brevot::improve::cube_steps
