// Tautology, complement, sharp, cofactor, containment and intersection of
// packed cube sets, and the engine's own complements (bounded, supercube),
// checked against truth tables.
#include "model/algebra.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::model {
namespace {

// The inputs a test function depends on (the others are free in every cube
// it is built from) and the value the others take when it is evaluated.
struct Space {
  Shape shape;
  std::vector<unsigned> active;
};

// Output k (one table when the shape has no outputs) of `f` at each
// assignment of the active inputs, the other inputs at `rest`.
std::vector<std::vector<char>> truth(const CubeSet& f, const Space& sp, bool rest) {
  const Shape& s = sp.shape;
  const unsigned tables = s.outputs == 0 ? 1 : s.outputs;
  const std::size_t points = std::size_t{1} << sp.active.size();
  std::vector<std::vector<char>> t(tables, std::vector<char>(points, 0));
  // The point as a cube with every input fixed and every output.
  std::vector<Word> x(s.words);
  set_universe(s, x.data());
  for (unsigned j = 0; j < s.inputs; ++j) set_input(x.data(), j, rest ? Value::one : Value::zero);
  for (std::size_t m = 0; m < points; ++m) {
    for (std::size_t a = 0; a < sp.active.size(); ++a)
      set_input(x.data(), sp.active[a], (m >> a) & 1u ? Value::one : Value::zero);
    for (std::size_t i = 0; i < f.size(); ++i) {
      if (!intersects(s, f[i], x.data())) continue;
      for (unsigned k = 0; k < tables; ++k)
        if (s.outputs == 0 || output(s, f[i], k)) t[k][m] = 1;
    }
  }
  return t;
}

class Random {
 public:
  explicit Random(unsigned seed) : rng_(seed) {}
  unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

  // A cube fixing active inputs with probability `fix`, feeding a random
  // non-empty set of outputs.
  void cube(const Space& sp, double fix, Word* c) {
    set_universe(sp.shape, c);
    std::bernoulli_distribution fixes(fix);
    for (unsigned j : sp.active)
      if (fixes(rng_)) set_input(c, j, below(2) ? Value::one : Value::zero);
    if (sp.shape.outputs == 0) return;
    for (unsigned k = 0; k < sp.shape.outputs; ++k) set_output(sp.shape, c, k, below(2));
    set_output(sp.shape, c, below(sp.shape.outputs), true);
  }
  CubeSet set(const Space& sp, unsigned cubes, double fix) {
    CubeSet f(sp.shape);
    for (unsigned i = 0; i < cubes; ++i) cube(sp, fix, f.add());
    return f;
  }

 private:
  std::mt19937 rng_;
};

bool none_contains_another(const CubeSet& f) {
  for (std::size_t i = 0; i < f.size(); ++i)
    for (std::size_t k = 0; k < f.size(); ++k)
      if (i != k && contains(f.shape(), f[i], f[k])) return false;
  return true;
}

// The spaces of the random checks: small ones whole, and wide ones where
// the active inputs straddle word boundaries.
std::vector<Space> spaces() {
  std::vector<Space> r;
  struct Dims {
    unsigned inputs, outputs;
  };
  for (const Dims d : {Dims{0, 3}, Dims{1, 0}, Dims{1, 1}, Dims{3, 2}, Dims{5, 1}, Dims{7, 3}, Dims{9, 0},
                       Dims{10, 2}, Dims{12, 1}, Dims{12, 4}, Dims{6, 70}}) {
    Space sp{Shape(d.inputs, d.outputs), {}};
    for (unsigned j = 0; j < d.inputs; ++j) sp.active.push_back(j);
    r.push_back(sp);
  }
  r.push_back({Shape(31, 2), {0, 15, 28, 29, 30}});
  r.push_back({Shape(32, 1), {0, 30, 31, 16, 7, 8}});
  r.push_back({Shape(33, 3), {30, 31, 32, 0, 1, 2, 3}});
  r.push_back({Shape(64, 65), {62, 63, 31, 32, 0, 10, 20}});
  r.push_back({Shape(65, 64), {63, 64, 31, 32, 33, 1, 2, 60}});
  r.push_back({Shape(130, 1), {0, 31, 32, 63, 64, 65, 95, 96, 127, 128, 129}});
  return r;
}

std::string name(const Space& sp) {
  return std::to_string(sp.shape.inputs) + " inputs, " + std::to_string(sp.shape.outputs) + " outputs";
}

TEST(Algebra, ComplementAndSharpMatchTruthTables) {
  Random rnd(11);
  for (const Space& sp : spaces()) {
    SCOPED_TRACE(name(sp));
    const unsigned a = static_cast<unsigned>(sp.active.size());
    for (int trial = 0; trial < 25; ++trial) {
      SCOPED_TRACE(trial);
      const CubeSet f = rnd.set(sp, rnd.below(3 * a + 4), 0.2 + 0.6 * rnd.below(4) / 3.0);
      const CubeSet g = rnd.set(sp, rnd.below(2 * a + 3), 0.3 + 0.2 * rnd.below(3));
      const CubeSet fc = complement(f);
      const CubeSet fg = sharp(f, g);
      EXPECT_TRUE(none_contains_another(fc));
      EXPECT_TRUE(none_contains_another(fg));
      CubeSet bounded;
      ASSERT_TRUE(bounded_complement(f, std::size_t{1} << 20, bounded));
      // The smallest cube holding the complement: the union of its cubes' parts.
      std::vector<Word> super(sp.shape.words, 0), expected(sp.shape.words, 0);
      for (std::size_t i = 0; i < fc.size(); ++i)
        for (unsigned w = 0; w < sp.shape.words; ++w) expected[w] |= fc[i][w];
      ASSERT_EQ(complement_supercube(f, super.data()), !fc.empty());
      if (!fc.empty()) {
        EXPECT_EQ(super, expected) << f.text();
      }
      for (const bool rest : {false, true}) {
        const auto tf = truth(f, sp, rest), tg = truth(g, sp, rest);
        const auto tc = truth(fc, sp, rest), ts = truth(fg, sp, rest), tb = truth(bounded, sp, rest);
        for (std::size_t k = 0; k < tf.size(); ++k)
          for (std::size_t m = 0; m < tf[k].size(); ++m) {
            ASSERT_EQ(tc[k][m], !tf[k][m]) << "complement, output " << k << " point " << m << "\n"
                                           << f.text();
            ASSERT_EQ(tb[k][m], !tf[k][m]) << "bounded complement, output " << k << " point " << m << "\n"
                                           << f.text();
            ASSERT_EQ(ts[k][m], tf[k][m] && !tg[k][m]) << "sharp, output " << k << " point " << m;
          }
      }
    }
  }
}

// The merge of two halves of a complement marks the cubes of each inside
// a cube of the other: by sets of cubes a word at a time, the marks are
// those of the check of every pair, which stops at the first cube holding
// one (lists of over 64 cubes, cubes inside, around and equal to others,
// some already marked).
TEST(Algebra, MergeMarksByColumnsAsByEveryPair) {
  Random rnd(5);
  for (const Space& sp : {Space{Shape(10, 2), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Space{Shape(40, 3), {0, 5, 30, 31, 32, 33, 39}}}) {
    SCOPED_TRACE(name(sp));
    const Shape& s = sp.shape;
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE(trial);
      const std::size_t n0 = 1 + rnd.below(150), n1 = 1 + rnd.below(150);
      CubeSet low = rnd.set(sp, static_cast<unsigned>(n0), 0.4), high(s);
      std::vector<Word> other(s.words);
      for (std::size_t i = 0; i < n1; ++i) {
        // A cube of low, or one inside or around it, or any cube.
        Word* c = high.add();
        const Word* base = low[rnd.below(static_cast<unsigned>(n0))];
        rnd.cube(sp, 0.3, other.data());
        for (unsigned k = 0; k < s.words; ++k) {
          const unsigned how = rnd.below(4);
          c[k] = how == 0   ? base[k]
                 : how == 1 ? base[k] & other[k]
                 : how == 2 ? base[k] | other[k]
                            : other[k];
        }
        if (is_empty(s, c)) std::copy_n(base, s.words, c);
      }
      std::vector<char> marks(n0 + n1, 0);
      for (std::size_t i = 0; i < n0; ++i) marks[i] = rnd.below(8) == 0 ? 2 : 0;
      for (std::size_t i = n0; i < n0 + n1; ++i) marks[i] = rnd.below(8) == 0 ? 1 : 0;
      std::vector<char> by_pairs = marks, by_columns = marks;
      detail::mark_inside(low[0], n0, high[0], n1, s, by_pairs.data(), by_pairs.data() + n0, false, {});
      detail::mark_inside(low[0], n0, high[0], n1, s, by_columns.data(), by_columns.data() + n0, true, {});
      EXPECT_EQ(by_pairs, by_columns);
      EXPECT_NE(by_pairs, marks);
    }
  }
}

TEST(Algebra, TautologyAndCoversMatchTruthTables) {
  Random rnd(12);
  for (const Space& sp : spaces()) {
    SCOPED_TRACE(name(sp));
    const Shape& s = sp.shape;
    const unsigned a = static_cast<unsigned>(sp.active.size());
    for (int trial = 0; trial < 25; ++trial) {
      SCOPED_TRACE(trial);
      CubeSet f = rnd.set(sp, rnd.below(3 * a + 4), 0.2 + 0.2 * rnd.below(4));
      // f plus one cube per point (and output) it misses is a tautology;
      // without the last of them it is not.
      const auto tf = truth(f, sp, false);
      CubeSet whole = f;
      for (std::size_t k = 0; k < tf.size(); ++k)
        for (std::size_t m = 0; m < tf[k].size(); ++m) {
          if (tf[k][m]) continue;
          Word* c = whole.add();
          set_universe(s, c);
          for (std::size_t i = 0; i < a; ++i)
            set_input(c, sp.active[i], (m >> i) & 1u ? Value::one : Value::zero);
          if (s.outputs == 0) continue;
          for (unsigned o = 0; o < s.outputs; ++o) set_output(s, c, o, o == k);
        }
      EXPECT_TRUE(tautology(whole));
      EXPECT_EQ(tautology(f), whole.size() == f.size());
      if (whole.size() > f.size()) {
        const CubeSet last = [&] {
          CubeSet l(s);
          l.add(whole[whole.size() - 1]);
          return l;
        }();
        whole.swap_remove(whole.size() - 1);
        EXPECT_FALSE(tautology(whole));
        EXPECT_FALSE(covers(whole, last[0]));
        EXPECT_FALSE(covers(whole, last));
      }
      // covers against the tables, cube by cube and as a set.
      const CubeSet g = rnd.set(sp, 6, 0.3 + 0.2 * rnd.below(4));
      for (std::size_t i = 0; i < g.size(); ++i) {
        CubeSet one(s);
        one.add(g[i]);
        const auto tg = truth(one, sp, false);
        bool inside = true;
        for (std::size_t k = 0; k < tf.size(); ++k)
          for (std::size_t m = 0; m < tf[k].size(); ++m) inside &= !tg[k][m] || tf[k][m];
        EXPECT_EQ(covers(f, g[i]), inside) << text(s, g[i]) << "\n" << f.text();
      }
      const auto tg = truth(g, sp, false);
      bool inside = true;
      for (std::size_t k = 0; k < tf.size(); ++k)
        for (std::size_t m = 0; m < tf[k].size(); ++m) inside &= !tg[k][m] || tf[k][m];
      EXPECT_EQ(covers(f, g), inside);
      EXPECT_TRUE(covers(f, f));
    }
  }
}

// One object answering many questions, as irredundant asks them: is cube i
// of f covered by the rest of f and the don't-cares d?
TEST(Algebra, ContainmentLeavesOutOneCubeAndAddsAnother) {
  Random rnd(16);
  for (const Space& sp : spaces()) {
    SCOPED_TRACE(name(sp));
    const Shape& s = sp.shape;
    Containment t(s);
    for (int trial = 0; trial < 8; ++trial) {
      const CubeSet f = rnd.set(sp, 12, 0.4), d = rnd.set(sp, 4, 0.5);
      for (std::size_t i = 0; i < f.size(); ++i) {
        CubeSet rest(s), one(s);
        for (std::size_t k = 0; k < f.size(); ++k)
          if (k != i) rest.add(f[k]);
        one.add(f[i]);
        const auto tr = truth(rest, sp, false), td = truth(d, sp, false), tc = truth(one, sp, false);
        bool alone = true, with_d = true;
        for (std::size_t k = 0; k < tc.size(); ++k)
          for (std::size_t m = 0; m < tc[k].size(); ++m) {
            alone &= !tc[k][m] || tr[k][m];
            with_d &= !tc[k][m] || tr[k][m] || td[k][m];
          }
        EXPECT_EQ(t.covers(f, f[i], i), alone) << i;
        EXPECT_EQ(t.covers(f, d, f[i], i), with_d) << i;
        EXPECT_TRUE(t.covers(f, d, f[i]));
      }
    }
  }
}

TEST(Algebra, CofactorAgreesWithTheFunctionInsideTheCube) {
  Random rnd(13);
  for (const Space& sp : spaces()) {
    SCOPED_TRACE(name(sp));
    const Shape& s = sp.shape;
    for (int trial = 0; trial < 10; ++trial) {
      const CubeSet f = rnd.set(sp, 12, 0.4);
      CubeSet c(s);
      rnd.cube(sp, 0.3, c.add());
      const CubeSet fc = cofactor(f, c[0]);
      // The cofactor does not depend on what c fixes and, on c's outputs,
      // equals f wherever c holds.
      const auto tf = truth(f, sp, false), tc = truth(fc, sp, false);
      for (std::size_t m = 0; m < tf.front().size(); ++m) {
        std::size_t inside = m;
        for (std::size_t i = 0; i < sp.active.size(); ++i) {
          const Value v = input(c[0], sp.active[i]);
          if (v == Value::zero) inside &= ~(std::size_t{1} << i);
          if (v == Value::one) inside |= std::size_t{1} << i;
        }
        for (std::size_t k = 0; k < tf.size(); ++k) {
          if (s.outputs != 0 && !output(s, c[0], static_cast<unsigned>(k))) continue;
          ASSERT_EQ(tc[k][m], tf[k][inside]) << "output " << k << " point " << m;
        }
      }
    }
  }
}

TEST(Algebra, IntersectionAndRemoveContainedKeepTheFunction) {
  Random rnd(14);
  for (const Space& sp : spaces()) {
    SCOPED_TRACE(name(sp));
    const CubeSet f = rnd.set(sp, 10, 0.3), g = rnd.set(sp, 10, 0.3);
    const auto tf = truth(f, sp, true), tg = truth(g, sp, true), ti = truth(intersection(f, g), sp, true);
    for (std::size_t k = 0; k < tf.size(); ++k)
      for (std::size_t m = 0; m < tf[k].size(); ++m) ASSERT_EQ(ti[k][m], tf[k][m] && tg[k][m]);

    // Duplicates and contained cubes go, the first of equal cubes and the order stay.
    CubeSet h = f;
    h.append(intersection(f, g));
    h.append(f);
    CubeSet r = h;
    remove_contained(r);
    EXPECT_TRUE(none_contains_another(r));
    EXPECT_EQ(truth(r, sp, true), truth(h, sp, true));
    std::size_t at = 0;
    for (std::size_t i = 0; i < h.size() && at < r.size(); ++i)
      if (equal(sp.shape, h[i], r[at])) ++at;
    EXPECT_EQ(at, r.size()) << "order kept";
  }
}

TEST(Algebra, EdgeCases) {
  for (const unsigned outputs : {0u, 1u, 3u}) {
    SCOPED_TRACE(outputs);
    const Shape s(5, outputs);
    CubeSet empty(s), universe(s);
    set_universe(s, universe.add());
    EXPECT_FALSE(tautology(empty));
    EXPECT_TRUE(tautology(universe));
    EXPECT_EQ(complement(empty), universe);
    EXPECT_TRUE(complement(universe).empty());
    EXPECT_FALSE(covers(empty, universe[0]));
    EXPECT_TRUE(covers(universe, universe));
    EXPECT_TRUE(covers(empty, empty));
    EXPECT_EQ(sharp(universe, empty), universe);
    EXPECT_TRUE(sharp(universe, universe).empty());
    EXPECT_TRUE(intersection(universe, empty).empty());
  }
  // One output missing from every cube: no tautology, and the complement
  // is that output everywhere.
  const Shape s(2, 2);
  CubeSet f(s);
  f.add("--", "10");
  EXPECT_FALSE(tautology(f));
  EXPECT_EQ(complement(f).text(), "-- 01\n");
  // An empty cube (an input with no value) holds nothing.
  CubeSet g(s);
  Word* c = g.add();
  set_universe(s, c);
  set_input(c, 1, Value::none);
  EXPECT_TRUE(is_empty(s, c));
  EXPECT_FALSE(tautology(g));
  EXPECT_EQ(complement(g).text(), "-- 11\n");
}

// 200 inputs: known answers by construction, and complement twice.
TEST(Algebra, WideFunctions) {
  const Shape s(200, 3);
  CubeSet cube(s);
  Word* c = cube.add();
  set_universe(s, c);
  const unsigned fixed[] = {0, 31, 32, 63, 64, 100, 127, 128, 150, 199};
  for (unsigned j : fixed) set_input(c, j, j % 3 ? Value::one : Value::zero);
  // Every output: one cube per literal; two outputs: one more for the third.
  EXPECT_EQ(complement(cube).size(), std::size(fixed));
  set_output(s, c, 2, false);
  const CubeSet cc = complement(cube);
  EXPECT_EQ(cc.size(), std::size(fixed) + 1);
  EXPECT_TRUE(intersection(cube, cc).empty());

  std::mt19937 rng(15);
  CubeSet f(s);
  for (int i = 0; i < 9; ++i) {
    Word* d = f.add();
    set_universe(s, d);
    for (int l = 0; l < 2; ++l) set_input(d, rng() % 200, rng() % 2 ? Value::one : Value::zero);
    set_output(s, d, rng() % 3, false);
  }
  const CubeSet fc = complement(f);
  EXPECT_TRUE(intersection(f, fc).empty());
  CubeSet both = f;
  both.append(fc);
  EXPECT_TRUE(tautology(both));
  const CubeSet fcc = complement(fc);
  EXPECT_TRUE(covers(f, fcc));
  EXPECT_TRUE(covers(fcc, f));
  EXPECT_FALSE(covers(fc, f[0]));
}

TEST(Algebra, ComplementStopsAtTheDeadline) {
  // 40 disjoint two-literal cubes: the complement has 2^40 cubes.
  const Shape s(80, 1);
  CubeSet f(s);
  for (unsigned i = 0; i < 40; ++i) {
    Word* c = f.add();
    set_universe(s, c);
    set_input(c, 2 * i, Value::one);
    set_input(c, 2 * i + 1, Value::one);
  }
  EXPECT_THROW(complement(f, runtime::Deadline::in_seconds(0.05)), runtime::Interrupted);
  EXPECT_FALSE(tautology(f));
  // A bound on cubes stops it as well, and leaves the result alone.
  CubeSet out(s);
  out.add(f[0]);
  EXPECT_FALSE(complement(f, 1000, out));
  EXPECT_EQ(out.size(), 1u);
  // 8 of them: 2^8 cubes, within a bound of 256 and not of 255.
  CubeSet g(s);
  for (std::size_t i = 0; i < 8; ++i) g.add(f[i]);
  ASSERT_TRUE(complement(g, 256, out));
  EXPECT_EQ(out, complement(g));
  EXPECT_EQ(out.size(), 256u);
  EXPECT_FALSE(complement(g, 255, out));
}

// The supercube of the sampled points outside `f`, against the points
// themselves: each of the 256 (64 a round) tried for every output asked for,
// and kept where no cube feeding that output holds it.
TEST(Algebra, SampledComplementSupercubeHoldsTheSampledGaps) {
  std::mt19937 rng(5);
  const unsigned shapes[][2] = {{6, 3}, {12, 9}, {40, 2}, {9, 70}, {7, 0}};
  for (int trial = 0; trial < 60; ++trial) {
    const Shape s(shapes[trial % 5][0], shapes[trial % 5][1]);
    CubeSet f(s);
    const unsigned cubes = 1 + rng() % 24;
    for (unsigned q = 0; q < cubes; ++q) {
      Word* c = f.add();
      for (unsigned j = 0; j < s.inputs; ++j)
        set_input(c, j, rng() % 3 == 0 ? (rng() % 2 ? Value::one : Value::zero) : Value::free);
      for (unsigned k = 0; k < s.outputs; ++k) set_output(s, c, k, rng() % 2 == 0);
    }
    std::vector<Word> asked(s.words, 0);
    for (unsigned k = 0; k < s.outputs; ++k) set_output(s, asked.data(), k, rng() % 3 != 0);
    std::vector<Word> expected(s.words, 0);
    bool gap = false;
    for (unsigned round = 0; round < 4; ++round)
      for (unsigned b = 0; b < 64; ++b) {
        std::vector<unsigned> x(s.inputs);
        for (unsigned j = 0; j < s.inputs; ++j) x[j] = (sample_values(j + round * 4096) >> b) & 1u;
        for (unsigned k = 0; k < std::max(1u, s.outputs); ++k) {
          if (s.outputs > 0 && !output(s, asked.data(), k)) continue;
          bool held = false;
          for (std::size_t q = 0; q < f.size() && !held; ++q) {
            if (s.outputs > 0 && !output(s, f[q], k)) continue;
            bool in = true;
            for (unsigned j = 0; j < s.inputs && in; ++j)
              in = (static_cast<unsigned>(input(f[q], j)) >> x[j]) & 1u;
            held = in;
          }
          if (held) continue;
          gap = true;
          for (unsigned j = 0; j < s.inputs; ++j) expected[j / 32] |= Word{x[j] ? 2u : 1u} << (2 * (j % 32));
          if (s.outputs > 0) set_output(s, expected.data(), k, true);
        }
      }
    if (gap)
      for (unsigned i = s.input_words; i < s.words; ++i) expected[i] |= s.full(i) & ~asked[i];
    std::vector<Word> got(s.words, 0);
    ASSERT_EQ(sampled_complement_supercube(f, asked.data(), got.data()), gap) << "trial " << trial << "\n"
                                                                              << f.text();
    if (gap) {
      EXPECT_EQ(text(s, got.data()), text(s, expected.data())) << "trial " << trial << "\n" << f.text();
    }
  }
}

}  // namespace
}  // namespace brevot::model
