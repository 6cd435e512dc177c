// \brief Exact mode on multi-output functions against brute force: the
// primes, the fewest rows and then literals, the bounds, and the deadline.
#include "improve/exact_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "improve/row_primes.hpp"
#include "model/algebra.hpp"

namespace brevot::improve {
namespace {

using model::CubeSet;
using model::Shape;
using model::Value;
using model::Word;

// A function as truth tables: per output, ON and DC minterms (ON wins).
struct Tables {
  unsigned n = 0, m = 0;
  std::vector<std::vector<char>> on, dc;
  bool allowed(unsigned k, unsigned x) const { return on[k][x] || dc[k][x]; }
};

// An input cube as the minterms it holds (input j is bit j of a minterm).
std::vector<unsigned> minterms(const Shape& s, const Word* c) {
  std::vector<unsigned> out;
  for (unsigned x = 0; x < (1u << s.inputs); ++x) {
    bool in = true;
    for (unsigned j = 0; j < s.inputs; ++j) {
      const Value v = model::input(c, j);
      in &= v == Value::free || (v == Value::one) == (((x >> j) & 1u) != 0);
    }
    if (in) out.push_back(x);
  }
  return out;
}

Tables tables_of(const FunctionSets& f) {
  const Shape& s = f.on.shape();
  Tables t;
  t.n = s.inputs;
  t.m = s.outputs;
  t.on.assign(t.m, std::vector<char>(1u << t.n, 0));
  t.dc = t.on;
  for (const CubeSet* set : {&f.on, &f.dc}) {
    for (std::size_t i = 0; i < set->size(); ++i) {
      for (unsigned x : minterms(s, (*set)[i])) {
        for (unsigned k = 0; k < t.m; ++k) {
          if (model::output(s, (*set)[i], k)) (set == &f.on ? t.on : t.dc)[k][x] = 1;
        }
      }
    }
  }
  return t;
}

// Random cubes over n inputs feeding random outputs.
FunctionSets random_function(std::mt19937_64& rng, unsigned n, unsigned m, unsigned on_cubes,
                             unsigned dc_cubes) {
  const Shape s(n, m);
  FunctionSets f{CubeSet(s), CubeSet(s), CubeSet(s)};
  for (unsigned i = 0; i < on_cubes + dc_cubes; ++i) {
    Word* c = (i < on_cubes ? f.on : f.dc).add();
    for (unsigned j = 0; j < n; ++j) {
      const unsigned r = static_cast<unsigned>(rng() % 10);
      model::set_input(c, j, r < 3 ? Value::free : r < 6 ? Value::zero : Value::one);
    }
    const unsigned outs = 1 + static_cast<unsigned>(rng() % ((1u << m) - 1));
    for (unsigned k = 0; k < m; ++k) model::set_output(s, c, k, ((outs >> k) & 1u) != 0);
  }
  return f;
}

// Each minterm ON for each output with chance 4/10, else don't care with 1/10.
FunctionSets random_tables(std::mt19937_64& rng, unsigned n, unsigned m) {
  const Shape s(n, m);
  FunctionSets f{CubeSet(s), CubeSet(s), CubeSet(s)};
  for (unsigned x = 0; x < (1u << n); ++x) {
    unsigned on = 0, dc = 0;
    for (unsigned k = 0; k < m; ++k) {
      const unsigned r = static_cast<unsigned>(rng() % 10);
      on |= (r < 4 ? 1u : 0u) << k;
      dc |= (r == 4 ? 1u : 0u) << k;
    }
    for (auto [outs, set] : {std::pair{on, &f.on}, std::pair{dc, &f.dc}}) {
      if (outs == 0) continue;
      Word* c = set->add();
      for (unsigned j = 0; j < n; ++j) model::set_input(c, j, (x >> j) & 1u ? Value::one : Value::zero);
      for (unsigned k = 0; k < m; ++k) model::set_output(s, c, k, ((outs >> k) & 1u) != 0);
    }
  }
  return f;
}

struct Implicant {
  std::vector<Word> cube;
  std::uint64_t covers = 0;  // ON pairs (output k, minterm x) at bit k * 2^n + x
  unsigned literals = 0;
};

// Every multi-output prime by enumeration of all input cubes and output sets.
std::vector<Implicant> brute_primes(const Tables& t) {
  const Shape s(t.n, t.m);
  unsigned cubes = 1;
  for (unsigned j = 0; j < t.n; ++j) cubes *= 3;
  std::vector<Implicant> all;
  for (unsigned code = 0; code < cubes; ++code) {
    std::vector<Word> c(s.words, 0);
    unsigned literals = 0;
    for (unsigned j = 0, r = code; j < t.n; ++j, r /= 3) {
      model::set_input(c.data(), j, r % 3 == 0 ? Value::free : r % 3 == 1 ? Value::zero : Value::one);
      literals += r % 3 != 0;
    }
    const std::vector<unsigned> xs = minterms(s, c.data());
    unsigned outs = 0;
    for (unsigned k = 0; k < t.m; ++k) {
      bool inside = true;
      for (unsigned x : xs) inside &= t.allowed(k, x);
      if (inside) outs |= 1u << k;
    }
    if (outs == 0) continue;
    for (unsigned k = 0; k < t.m; ++k) model::set_output(s, c.data(), k, ((outs >> k) & 1u) != 0);
    all.push_back({c, 0, literals});
  }
  std::vector<Implicant> primes;
  for (const Implicant& a : all) {
    bool prime = true;
    for (const Implicant& b : all)
      prime &= !(a.cube != b.cube && model::contains(s, b.cube.data(), a.cube.data()));
    if (!prime) continue;
    Implicant p = a;
    for (unsigned x : minterms(s, p.cube.data())) {
      for (unsigned k = 0; k < t.m; ++k) {
        if (t.on[k][x] && model::output(s, p.cube.data(), k))
          p.covers |= std::uint64_t{1} << (k * (1u << t.n) + x);
      }
    }
    primes.push_back(p);
  }
  return primes;
}

std::uint64_t on_pairs(const Tables& t) {
  std::uint64_t want = 0;
  for (unsigned k = 0; k < t.m; ++k) {
    for (unsigned x = 0; x < (1u << t.n); ++x) {
      if (t.on[k][x]) want |= std::uint64_t{1} << (k * (1u << t.n) + x);
    }
  }
  return want;
}

// Covers of at most `rows` primes, by branching on the uncovered ON pair with
// the fewest primes: the fewest literals among them, -1 when there is none.
long fewest_literals(const Tables& t, const std::vector<Implicant>& primes, std::size_t rows) {
  const std::uint64_t want = on_pairs(t);
  long best = -1;
  auto walk = [&](auto&& self, std::uint64_t u, std::size_t left, long literals) -> void {
    if (best >= 0 && literals >= best) return;
    if (u == want) {
      best = literals;
      return;
    }
    if (left == 0) return;
    int pick = -1, options = 0;
    for (int bit = 0; bit < 64; ++bit) {
      if (!((want & ~u) >> bit & 1u)) continue;
      int n = 0;
      for (const Implicant& p : primes) n += (p.covers >> bit) & 1u;
      if (pick < 0 || n < options) {
        pick = bit;
        options = n;
      }
    }
    for (const Implicant& p : primes) {
      if ((p.covers >> pick) & 1u) self(self, u | p.covers, left - 1, literals + p.literals);
    }
  };
  walk(walk, 0, rows, 0);
  return best;
}

// The fewest primes covering every ON pair.
std::size_t brute_rows(const Tables& t, const std::vector<Implicant>& primes) {
  std::size_t rows = 0;
  while (fewest_literals(t, primes, rows) < 0) ++rows;
  return rows;
}

// ON inside the cover, the cover inside ON + DC, minterm by minterm.
void expect_cover(const Tables& t, const CubeSet& cover, const std::string& what) {
  const Shape& s = cover.shape();
  std::vector<std::vector<char>> got(t.m, std::vector<char>(1u << t.n, 0));
  for (std::size_t i = 0; i < cover.size(); ++i) {
    for (unsigned x : minterms(s, cover[i])) {
      for (unsigned k = 0; k < t.m; ++k) {
        if (!model::output(s, cover[i], k)) continue;
        EXPECT_TRUE(t.allowed(k, x)) << what << ": cube " << model::text(s, cover[i]) << " output " << k;
        got[k][x] = 1;
      }
    }
  }
  for (unsigned k = 0; k < t.m; ++k) {
    for (unsigned x = 0; x < (1u << t.n); ++x) {
      if (t.on[k][x]) {
        EXPECT_TRUE(got[k][x]) << what << ": output " << k << " minterm " << x;
      }
    }
  }
}

// No row feeds an output that the other rows already cover inside it
// (a row feeding a single output is left as it is).
void expect_sparse(const FunctionSets& f, const CubeSet& cover, const std::string& what) {
  const Shape& s = cover.shape();
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (model::output_count(s, cover[i]) <= 1) continue;
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!model::output(s, cover[i], k)) continue;
      CubeSet fewer = cover;
      model::set_output(s, fewer[i], k, false);
      EXPECT_FALSE(model::covers(fewer, f.on))
          << what << ": cube " << model::text(s, cover[i]) << " output " << k;
    }
  }
}

TEST(ExactRows, MatchesBruteForceOnRandomMultiOutputFunctions) {
  std::mt19937_64 rng(16);
  // (inputs, outputs) with at most 64 ON pairs.
  const unsigned shapes[][2] = {{3, 3}, {4, 2}, {4, 3}, {4, 4}, {5, 2}, {5, 1}, {6, 1}};
  for (int trial = 0; trial < 420; ++trial) {
    const unsigned n = shapes[trial % 7][0], m = shapes[trial % 7][1];
    FunctionSets f = trial % 2 == 0 && n < 6
                         ? random_tables(rng, n, m)
                         : random_function(rng, n, m, 2 + static_cast<unsigned>(rng() % 7),
                                           static_cast<unsigned>(rng() % 3));
    const std::string what = "trial " + std::to_string(trial) + " (" + std::to_string(n) + " inputs, " +
                             std::to_string(m) + " outputs)";
    const Tables t = tables_of(f);
    const std::vector<Implicant> primes = brute_primes(t);

    CubeSet ondc = f.on;
    ondc.append(f.dc);
    const CubeSet found = multi_output_primes(ondc, 100000, {});
    ASSERT_EQ(found.size(), primes.size()) << what;
    for (const Implicant& p : primes) {
      bool there = false;
      for (std::size_t i = 0; i < found.size(); ++i)
        there |= model::equal(found.shape(), found[i], p.cube.data());
      EXPECT_TRUE(there) << what << ": prime " << model::text(found.shape(), p.cube.data());
    }

    const std::size_t rows = brute_rows(t, primes);
    const ExactRows r = minimum_rows(f, f.on, {});
    expect_cover(t, r.cover, what);
    expect_sparse(f, r.cover, what);
    EXPECT_EQ(r.cover.size(), rows) << what;
    EXPECT_TRUE(r.proven_minimal) << what;
    EXPECT_EQ(r.lower_bound, rows) << what;
    EXPECT_LE(row_lower_bound(f, f.on, {}), rows) << what;
    EXPECT_EQ(static_cast<long>(r.cover.literals()), fewest_literals(t, primes, rows)) << what;
  }
}

// Wider functions than brute force reaches: the cover stays correct (checked
// by tautology), is never worse than the start, and its bound is below it;
// with no time at all the start comes back with a bound that holds.
TEST(ExactRows, WiderFunctionsAndNoTime) {
  std::mt19937_64 rng(7);
  for (int trial = 0; trial < 12; ++trial) {
    FunctionSets f = random_function(rng, 10, 4, 40, 6);
    const std::string what = "trial " + std::to_string(trial);
    const ExactRows r = minimum_rows(f, f.on, {});
    CubeSet ondc = f.on;
    ondc.append(f.dc);
    EXPECT_TRUE(model::covers(r.cover, f.on)) << what;
    EXPECT_TRUE(model::covers(ondc, r.cover)) << what;
    EXPECT_TRUE(r.proven_minimal) << what;
    EXPECT_LE(r.cover.size(), f.on.size()) << what;
    EXPECT_EQ(r.lower_bound, r.cover.size()) << what;
    EXPECT_LE(row_lower_bound(f, f.on, {}), r.cover.size()) << what;

    const ExactRows hurried = minimum_rows(f, f.on, runtime::Deadline::in_seconds(0));
    EXPECT_TRUE(model::covers(hurried.cover, f.on)) << what;
    EXPECT_TRUE(model::covers(ondc, hurried.cover)) << what;
    EXPECT_LE(hurried.lower_bound, r.cover.size()) << what;
    EXPECT_EQ(hurried.proven_minimal, hurried.lower_bound == hurried.cover.size()) << what;
  }
}

// The bounded search best mode runs: on small functions it reaches the
// minimum (rows, then literals) like the unbounded one; past any of its
// limits it gives the cover back as it was, whatever the time.
TEST(ExactRows, FewerRowsWithinAndPastItsLimits) {
  std::mt19937_64 rng(11);
  RowSearchLimits no_primes, no_pieces;
  no_primes.prime_work = 10;
  no_pieces.pieces = 1;
  for (int trial = 0; trial < 12; ++trial) {
    FunctionSets f = random_function(rng, 9, 4, 36, 5);
    const std::string what = "trial " + std::to_string(trial);
    const ExactRows r = minimum_rows(f, f.on, {});
    ASSERT_TRUE(r.proven_minimal) << what;
    const CubeSet got = fewer_rows(f, f.on, RowSearchLimits{}, {});
    CubeSet ondc = f.on;
    ondc.append(f.dc);
    EXPECT_TRUE(model::covers(got, f.on)) << what;
    EXPECT_TRUE(model::covers(ondc, got)) << what;
    EXPECT_EQ(got.size(), r.cover.size()) << what;
    EXPECT_EQ(got.literals(), r.cover.literals()) << what;
    for (const RowSearchLimits& tight : {no_primes, no_pieces}) {
      const CubeSet same = fewer_rows(f, f.on, tight, {});
      ASSERT_EQ(same.size(), f.on.size()) << what;
      for (std::size_t i = 0; i < same.size(); ++i)
        EXPECT_TRUE(model::equal(f.on.shape(), same[i], f.on[i])) << what;
    }
  }
}

// x0 x1 + x2 x3 + ... + x28 x29: its OFF-set has 2^15 cubes, too many for
// the bound to hold, so it finds implicants by tautology instead; the 15
// products are its minimum, and their points pairwise share no implicant.
TEST(ExactRows, BoundWithoutTheOffSet) {
  const Shape s(30, 1);
  FunctionSets f{CubeSet(s), CubeSet(s), CubeSet(s)};
  for (unsigned p = 0; p < 15; ++p) {
    std::string in(30, '-');
    in[2 * p] = in[2 * p + 1] = '1';
    f.on.add(in, "1");
  }
  EXPECT_EQ(row_lower_bound(f, f.on, {}), 15u);
  EXPECT_EQ(row_lower_bound(f, f.on, runtime::Deadline::in_seconds(0)), 0u);
}

}  // namespace
}  // namespace brevot::improve
