// \brief The multi-output cube engine: covers checked at cube level and
// against truth tables, prime and irredundant, never worse than their
// starts, the same for every thread count.
#include "improve/cube_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"

namespace brevot::improve {
namespace {

using model::CubeSet;
using model::Shape;
using model::Word;

struct Cost {
  std::size_t rows, literals;
  auto operator<=>(const Cost&) const = default;
};
Cost cost(const CubeSet& f) { return {f.size(), f.literals()}; }

FunctionSets make(unsigned inputs, unsigned outputs, const std::vector<std::string>& on,
                  const std::vector<std::string>& dc = {}) {
  const Shape s(inputs, outputs);
  FunctionSets f{CubeSet(s), CubeSet(s), CubeSet(s)};
  for (const auto& row : on) f.on.add(row.substr(0, inputs), row.substr(inputs + 1));
  for (const auto& row : dc) f.dc.add(row.substr(0, inputs), row.substr(inputs + 1));
  f.off = off_set(f.on, f.dc);
  return f;
}

/// ON inside cover + DC and cover inside ON + DC, by tautology checks.
void expect_cover(const FunctionSets& f, const CubeSet& cover, const std::string& what) {
  CubeSet cover_dc = cover;
  cover_dc.append(f.dc);
  CubeSet on_dc = f.on;
  on_dc.append(f.dc);
  EXPECT_TRUE(model::covers(cover_dc, f.on)) << what << ": ON not covered\n" << cover.text();
  EXPECT_TRUE(model::covers(on_dc, cover)) << what << ": cover leaves ON + DC\n" << cover.text();
}

bool holds(const CubeSet& f, unsigned m, unsigned k) {
  const Shape& s = f.shape();
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (!model::output(s, f[i], k)) continue;
    bool in = true;
    for (unsigned j = 0; j < s.inputs && in; ++j)
      in = (static_cast<unsigned>(model::input(f[i], j)) >> ((m >> j) & 1u)) & 1u;
    if (in) return true;
  }
  return false;
}

/// Truth-table checks: a correct cover, none redundant, no input of a cube
/// can be freed (outputs are left sparse on purpose, so only inputs count).
void expect_minimal_by_table(const FunctionSets& f, const CubeSet& cover, const std::string& what) {
  const Shape& s = cover.shape();
  auto inside = [&](const CubeSet& g) {
    for (unsigned m = 0; m < (1u << s.inputs); ++m)
      for (unsigned k = 0; k < s.outputs; ++k)
        if (holds(g, m, k) && !holds(f.on, m, k) && !holds(f.dc, m, k)) return false;
    return true;
  };
  auto covering = [&](const CubeSet& g) {
    for (unsigned m = 0; m < (1u << s.inputs); ++m)
      for (unsigned k = 0; k < s.outputs; ++k)
        if (holds(f.on, m, k) && !holds(f.dc, m, k) && !holds(g, m, k)) return false;
    return true;
  };
  ASSERT_TRUE(inside(cover)) << what << "\n" << cover.text();
  ASSERT_TRUE(covering(cover)) << what << "\n" << cover.text();
  for (std::size_t i = 0; i < cover.size(); ++i) {
    CubeSet without(s);
    for (std::size_t o = 0; o < cover.size(); ++o)
      if (o != i) without.add(cover[o]);
    EXPECT_FALSE(covering(without)) << what << ": redundant cube " << model::text(s, cover[i]);
    for (unsigned bit = 0; bit < s.input_words * 64; ++bit) {
      const Word mask = Word{1} << (bit % 64);
      if ((s.full(bit / 64) & mask) == 0 || (cover[i][bit / 64] & mask)) continue;
      CubeSet raised = cover;
      raised[i][bit / 64] |= mask;
      EXPECT_FALSE(inside(raised)) << what << ": an input can be freed in " << model::text(s, cover[i]);
    }
  }
}

CubeSet random_cubes(std::mt19937& rng, const Shape& s, std::size_t count, unsigned free_percent) {
  CubeSet f(s);
  for (std::size_t c = 0; c < count; ++c) {
    Word* q = f.add();
    for (unsigned j = 0; j < s.inputs; ++j) {
      const unsigned r = rng() % 100;
      model::set_input(
          q, j, r < free_percent ? model::Value::free : (r % 2 ? model::Value::one : model::Value::zero));
    }
    bool any = false;
    for (unsigned k = 0; k < s.outputs; ++k) {
      const bool on = rng() % 3 == 0;
      model::set_output(s, q, k, on);
      any |= on;
    }
    if (!any) model::set_output(s, q, rng() % s.outputs, true);
  }
  return f;
}

/// With `with_off` false the OFF-set is left to the engine.
FunctionSets random_function(std::mt19937& rng, const Shape& s, std::size_t on, std::size_t dc,
                             unsigned free_percent, bool with_off = true) {
  FunctionSets f{random_cubes(rng, s, on, free_percent), random_cubes(rng, s, dc, free_percent), CubeSet(s)};
  if (with_off) f.off = off_set(f.on, f.dc);
  return f;
}

/// Each ON cube split into one cube per output it feeds.
CubeSet split_outputs(const CubeSet& on) {
  const Shape& s = on.shape();
  CubeSet out(s);
  for (std::size_t i = 0; i < on.size(); ++i)
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!model::output(s, on[i], k)) continue;
      Word* q = out.add();
      std::copy(on[i], on[i] + s.input_words, q);
      model::set_output(s, q, k, true);
    }
  return out;
}

TEST(CubeLoop, SmallFunctionsWithKnownCovers) {
  struct Case {
    const char* what;
    unsigned inputs, outputs;
    std::vector<std::string> on, dc;
    std::size_t rows, literals;
  };
  const std::vector<Case> cases = {
      {"nothing on", 3, 2, {}, {}, 0, 0},
      {"everything on", 3, 2, {"--- 11"}, {}, 1, 0},
      {"minterms merge to one cube", 2, 1, {"00 1", "01 1", "10 1", "11 1"}, {}, 1, 0},
      {"don't-cares fill the rest", 3, 1, {"000 1"}, {"1-- 1", "01- 1", "001 1"}, 1, 0},
      {"parity does not merge", 3, 1, {"001 1", "010 1", "100 1", "111 1"}, {}, 4, 12},
      // f0 = ab, f1 = ab + c: one row of ab feeds both outputs.
      {"a shared row", 3, 2, {"11- 10", "11- 01", "--1 01"}, {}, 2, 3},
      // Both outputs are a + b: two rows feed both.
      {"identical outputs", 2, 2, {"1- 10", "-1 10", "1- 01", "-1 01"}, {}, 2, 2},
  };
  for (const auto& c : cases) {
    const FunctionSets f = make(c.inputs, c.outputs, c.on, c.dc);
    const CubeSet cover = minimise_cover(f, f.on, {});
    expect_cover(f, cover, c.what);
    expect_minimal_by_table(f, cover, c.what);
    EXPECT_EQ(cover.size(), c.rows) << c.what << "\n" << cover.text();
    EXPECT_EQ(cover.literals(), c.literals) << c.what << "\n" << cover.text();
  }
}

TEST(CubeLoop, RandomFunctionsAgainstTruthTables) {
  std::mt19937 rng(16);
  for (int trial = 0; trial < 150; ++trial) {
    const Shape s(2 + rng() % 6, 1 + rng() % 4);
    const FunctionSets f = random_function(rng, s, 1 + rng() % 14, rng() % 5, 30 + rng() % 40);
    const std::string what = "trial " + std::to_string(trial) + "\nON\n" + f.on.text() + "DC\n" + f.dc.text();
    const CubeSet from_on = minimise_cover(f, f.on, {});
    expect_cover(f, from_on, what);
    expect_minimal_by_table(f, from_on, what);
    EXPECT_LE(cost(from_on), cost(f.on)) << what;
    const CubeSet split = split_outputs(f.on);
    const CubeSet best = best_cover(f, {split, f.on}, {});
    expect_cover(f, best, what);
    EXPECT_LE(cost(best), cost(split)) << what;
    EXPECT_LE(cost(best), cost(from_on)) << what;
    // The OFF-set found by complement (disjoint cubes, or the merging
    // complement's where those are fewer), and one thread as two.
    const FunctionSets found{f.on, f.dc, CubeSet(s)};
    const CubeSet one = best_cover(found, {split, f.on}, {{}, 1});
    expect_cover(f, one, what);
    EXPECT_LE(cost(one), cost(split)) << what;
    EXPECT_TRUE(one == best_cover(found, {split, f.on}, {{}, 2})) << what;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(CubeLoop, EssentialPrimesAsTheTruthTableHasThem) {
  std::mt19937 rng(1987);
  for (int trial = 0; trial < 120; ++trial) {
    const Shape s(2 + rng() % 4, 1 + rng() % 4);
    const FunctionSets f = random_function(rng, s, 1 + rng() % 10, rng() % 4, 30 + rng() % 40);
    // Brute force: every input cube with the outputs it may feed; the primes;
    // those alone in covering some ON minterm of an output.
    auto feeds = [&](const std::vector<unsigned>& values) {
      unsigned outs = (1u << s.outputs) - 1;
      for (unsigned m = 0; m < (1u << s.inputs); ++m) {
        bool in = true;
        for (unsigned j = 0; j < s.inputs; ++j) in &= (values[j] >> ((m >> j) & 1u)) & 1u;
        if (!in) continue;
        for (unsigned k = 0; k < s.outputs; ++k)
          if (!holds(f.on, m, k) && !holds(f.dc, m, k)) outs &= ~(1u << k);
      }
      return outs;
    };
    std::vector<std::pair<std::vector<unsigned>, unsigned>> primes;
    unsigned cubes = 1;
    for (unsigned j = 0; j < s.inputs; ++j) cubes *= 3;
    for (unsigned code = 0; code < cubes; ++code) {
      std::vector<unsigned> v(s.inputs);
      for (unsigned j = 0, c = code; j < s.inputs; ++j, c /= 3) v[j] = 1 + c % 3;
      const unsigned outs = feeds(v);
      bool prime = outs != 0;
      for (unsigned j = 0; j < s.inputs && prime; ++j) {
        if (v[j] == 3) continue;
        std::vector<unsigned> raised = v;
        raised[j] = 3;
        prime = (feeds(raised) & outs) != outs;
      }
      if (prime) primes.emplace_back(v, outs);
    }
    std::set<std::string> expected;
    for (unsigned m = 0; m < (1u << s.inputs); ++m)
      for (unsigned k = 0; k < s.outputs; ++k) {
        if (!holds(f.on, m, k) || holds(f.dc, m, k)) continue;
        std::vector<std::size_t> by;
        for (std::size_t p = 0; p < primes.size(); ++p) {
          bool in = (primes[p].second >> k) & 1u;
          for (unsigned j = 0; j < s.inputs; ++j) in &= (primes[p].first[j] >> ((m >> j) & 1u)) & 1u;
          if (in) by.push_back(p);
        }
        if (by.size() != 1) continue;
        CubeSet one(s);
        Word* q = one.add();
        for (unsigned j = 0; j < s.inputs; ++j)
          model::set_input(q, j, static_cast<model::Value>(primes[by[0]].first[j]));
        for (unsigned o = 0; o < s.outputs; ++o) model::set_output(s, q, o, (primes[by[0]].second >> o) & 1u);
        expected.insert(model::text(s, q));
      }
    CubeSet cover = f.on;
    const cube_steps::Space space{&f.off, nullptr, nullptr};
    cube_steps::expand(cover, space, {});
    cube_steps::irredundant(cover, f.dc, {}, 1);
    cube_steps::EssentialPrimes known;
    const CubeSet essential = cube_steps::take_essentials(cover, f.dc, {}, 1, &known);
    std::set<std::string> found;
    for (std::size_t i = 0; i < essential.size(); ++i) found.insert(model::text(s, essential[i]));
    EXPECT_EQ(found, expected) << "trial " << trial << "\nON\n" << f.on.text() << "DC\n" << f.dc.text();
    // Another prime cover, its primes looked up first among those the first
    // cover's run found: the same essentials, which depend on the function alone.
    CubeSet other = split_outputs(f.on);
    cube_steps::expand(other, space, {});
    cube_steps::irredundant(other, f.dc, {}, 2);
    const CubeSet again = cube_steps::take_essentials(other, f.dc, {}, 2, &known);
    std::set<std::string> found_again;
    for (std::size_t i = 0; i < again.size(); ++i) found_again.insert(model::text(s, again[i]));
    EXPECT_EQ(found_again, expected) << "trial " << trial << ", the other cover";
  }
}

// Expansion picks the part that unblocks the fewest OFF cubes: counted from
// the OFF-set's columns or cube by cube, the primes are the same (each cube
// alone, where only those counts choose, and the whole cover), for shapes of
// one and of several input and output words.
TEST(CubeLoop, ExpansionByTheOffSetsColumnsAsByItsCubes) {
  std::mt19937 rng(2024);
  // {12, 6}: OFF-sets of some hundred cubes, over several words of columns.
  const unsigned shapes[][2] = {{6, 3}, {5, 16}, {36, 4}, {8, 70}, {12, 6}};
  for (int trial = 0; trial < 125; ++trial) {
    const Shape s(shapes[trial % 5][0], shapes[trial % 5][1]);
    const FunctionSets f = random_function(rng, s, 8 + rng() % 24, rng() % 24, s.inputs > 20 ? 85 : 40);
    const std::string what = "trial " + std::to_string(trial);
    const cube_steps::OffColumns columns(f.off);
    const cube_steps::Space plain{&f.off, nullptr, nullptr}, indexed{&f.off, nullptr, nullptr, &columns};
    for (std::size_t i = 0; i < f.on.size(); ++i) {
      std::vector<Word> a(f.on[i], f.on[i] + s.words), b = a;
      // Every other cube may raise only some parts (about three in four).
      std::vector<Word> allowed = s.full();
      auto word64 = [&] { return Word{rng()} << 32 | rng(); };
      if (i % 2)
        for (Word& word : allowed) word &= word64() | word64();
      ASSERT_TRUE(cube_steps::expand_cube(s, a.data(), allowed.data(), plain, {}, nullptr, {})) << what;
      ASSERT_TRUE(cube_steps::expand_cube(s, b.data(), allowed.data(), indexed, {}, nullptr, {})) << what;
      EXPECT_EQ(model::text(s, a.data()), model::text(s, b.data()))
          << what << ": from " << model::text(s, f.on[i]);
    }
    // Cubes that may meet the OFF-set: refused alike, or grown alike.
    const CubeSet any = random_cubes(rng, s, 20, s.inputs > 20 ? 85 : 40);
    for (std::size_t i = 0; i < any.size(); ++i) {
      std::vector<Word> a(any[i], any[i] + s.words), b = a;
      const bool grown = cube_steps::expand_cube(s, a.data(), s.full().data(), plain, {}, nullptr, {});
      EXPECT_EQ(grown, cube_steps::expand_cube(s, b.data(), s.full().data(), indexed, {}, nullptr, {}))
          << what << ": " << model::text(s, any[i]);
      bool meets_off = false;
      for (std::size_t r = 0; r < f.off.size(); ++r) meets_off |= model::intersects(s, any[i], f.off[r]);
      EXPECT_EQ(grown, !meets_off) << what << ": " << model::text(s, any[i]);
      if (grown) {
        EXPECT_EQ(model::text(s, a.data()), model::text(s, b.data())) << what;
      }
    }
    CubeSet by_cubes = f.on, by_columns = f.on;
    cube_steps::expand(by_cubes, plain, {});
    cube_steps::expand(by_columns, indexed, {});
    EXPECT_TRUE(by_cubes == by_columns) << what << "\nby cubes:\n"
                                        << by_cubes.text() << "by columns:\n"
                                        << by_columns.text();
    expect_cover(f, by_columns, what);
  }
}

// Where no cube of the cover can be taken in, expansion with outputs first
// raises every output the cube's inputs allow before any input: "11 10" of
// x0 (output 0) and x0 x1 (output 1) becomes "11 11", where the part that
// unblocks the fewest OFF cubes gives "1- 10". On random functions the
// prime feeds exactly the outputs that the start's inputs allow, and no
// part of it can be raised.
TEST(CubeLoop, ExpansionWithOutputsFirstFeedsEveryOutputItCan) {
  {
    const FunctionSets f = make(2, 2, {"1- 10", "11 01"});
    const Shape& s = f.on.shape();
    cube_steps::Space space{&f.off, nullptr, nullptr};
    CubeSet start(s);
    start.add("11", "10");
    std::vector<Word> a(start[0], start[0] + s.words), b = a;
    ASSERT_TRUE(cube_steps::expand_cube(s, a.data(), s.full().data(), space, {}, nullptr, {}));
    space.outputs_first = true;
    ASSERT_TRUE(cube_steps::expand_cube(s, b.data(), s.full().data(), space, {}, nullptr, {}));
    EXPECT_EQ(model::text(s, a.data()), "1- 10");
    EXPECT_EQ(model::text(s, b.data()), "11 11");
  }
  std::mt19937 rng(1987);
  const unsigned shapes[][2] = {{6, 3}, {5, 16}, {36, 4}, {8, 70}};
  for (int trial = 0; trial < 80; ++trial) {
    const Shape s(shapes[trial % 4][0], shapes[trial % 4][1]);
    const FunctionSets f = random_function(rng, s, 8 + rng() % 24, rng() % 24, s.inputs > 20 ? 85 : 40);
    const std::string what = "trial " + std::to_string(trial);
    const cube_steps::OffColumns columns(f.off);
    for (const cube_steps::OffColumns* by : {static_cast<const cube_steps::OffColumns*>(nullptr), &columns}) {
      cube_steps::Space space{&f.off, nullptr, nullptr, by};
      space.outputs_first = true;
      for (std::size_t i = 0; i < f.on.size(); ++i) {
        std::vector<Word> c(f.on[i], f.on[i] + s.words);
        ASSERT_TRUE(cube_steps::expand_cube(s, c.data(), s.full().data(), space, {}, nullptr, {})) << what;
        auto meets_off = [&](const Word* q) {
          for (std::size_t r = 0; r < f.off.size(); ++r)
            if (model::intersects(s, q, f.off[r])) return true;
          return false;
        };
        EXPECT_FALSE(meets_off(c.data())) << what;
        EXPECT_TRUE(model::contains(s, c.data(), f.on[i])) << what;
        for (unsigned k = 0; k < s.outputs; ++k) {
          std::vector<Word> one(f.on[i], f.on[i] + s.words);
          for (unsigned w = s.input_words; w < s.words; ++w) one[w] = 0;
          model::set_output(s, one.data(), k, true);
          EXPECT_EQ(model::output(s, c.data(), k), !meets_off(one.data()))
              << what << ": output " << k << " of " << model::text(s, f.on[i]) << " -> "
              << model::text(s, c.data());
        }
        for (unsigned bit = 0; bit < s.words * 64; ++bit) {
          const Word mask = Word{1} << (bit % 64);
          if ((s.full(bit / 64) & mask) == 0 || (c[bit / 64] & mask)) continue;
          std::vector<Word> raised = c;
          raised[bit / 64] |= mask;
          EXPECT_TRUE(meets_off(raised.data())) << what << ": not prime " << model::text(s, c.data());
        }
      }
    }
  }
}

// The index of two sets finds every cube that meets a given one, also after
// cubes shrank (the steps build it once and then lower parts); containment
// and reduction give the same answers with it as by looking at every cube.
TEST(CubeLoop, IndexFindsEveryCubeMeetingOne) {
  std::mt19937 rng(77);
  const unsigned shapes[][2] = {{5, 2}, {12, 7}, {40, 3}, {7, 70}};
  for (int trial = 0; trial < 40; ++trial) {
    const Shape s(shapes[trial % 4][0], shapes[trial % 4][1]);
    const unsigned free_percent = s.inputs > 20 ? 85 : 45;
    CubeSet a = random_cubes(rng, s, 5 + rng() % 60, free_percent);
    const CubeSet b = random_cubes(rng, s, rng() % 30, free_percent);
    const cube_steps::CubeIndex index(a, b);
    // Shrink some cubes of `a` after the index was built.
    for (std::size_t i = 0; i < a.size(); i += 3) {
      const unsigned j = rng() % s.inputs;
      if (model::input(a[i], j) == model::Value::free)
        model::set_input(a[i], j, rng() % 2 ? model::Value::one : model::Value::zero);
      if (model::output_count(s, a[i]) > 1) model::set_output(s, a[i], rng() % s.outputs, false);
    }
    const CubeSet queries = random_cubes(rng, s, 30, free_percent + 10);
    std::vector<Word> near;
    for (std::size_t q = 0; q < queries.size(); ++q) {
      const Word* c = queries[q];
      const std::string what = "trial " + std::to_string(trial) + " query " + model::text(s, c);
      const bool any = index.meeting(c, near);
      bool some = false;
      for (std::size_t r = 0; r < a.size() + b.size(); ++r) {
        const Word* cube = r < a.size() ? a[r] : b[r - a.size()];
        if (!model::intersects(s, cube, c)) continue;
        some = true;
        EXPECT_TRUE((near[r / 64] >> (r % 64)) & 1u) << what << ": misses " << model::text(s, cube);
      }
      EXPECT_TRUE(any || !some) << what;
      EXPECT_EQ(cube_steps::covered_by(c, a, nullptr, CubeSet::npos, b, {}, &index),
                cube_steps::covered_by(c, a, nullptr, CubeSet::npos, b, {}))
          << what;
    }
    std::vector<char> use(a.size(), 1);
    std::vector<Word> with(s.words), without(s.words);
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool x = cube_steps::reduced_cube(a, use, i, b, with.data(), {}, &index);
      ASSERT_EQ(x, cube_steps::reduced_cube(a, use, i, b, without.data(), {})) << "trial " << trial;
      if (x) {
        EXPECT_EQ(model::text(s, with.data()), model::text(s, without.data())) << "trial " << trial;
      }
    }
  }
}

TEST(CubeLoop, GivenOffSetLeavesTheRestFree) {
  // The fr reading: ON and OFF given, everything else a don't-care.
  std::mt19937 rng(15);
  for (int trial = 0; trial < 40; ++trial) {
    const Shape s(3 + rng() % 5, 1 + rng() % 3);
    FunctionSets f{random_cubes(rng, s, 1 + rng() % 6, 40), CubeSet(s), CubeSet(s)};
    CubeSet off = random_cubes(rng, s, 1 + rng() % 6, 40);
    CubeSet rest = model::complement(f.on);
    f.off = model::intersection(off, rest);
    CubeSet on_off = f.on;
    on_off.append(f.off);
    f.dc = model::complement(on_off);
    const CubeSet cover = minimise_cover(f, f.on, {});
    expect_cover(f, cover, "trial " + std::to_string(trial));
    expect_minimal_by_table(f, cover, "trial " + std::to_string(trial));
  }
}

// Super gasp on covers where last gasp and the loop have stopped: whatever
// it hands back is a cover whose cubes are prime and irredundant (checked
// by truth table), never dearer, the same for one thread and two; and on
// some of these functions it gets below where the loop stopped.
TEST(CubeLoop, SuperGaspFindsCheaperPrimeCovers) {
  std::mt19937 rng(1987);
  int cheaper = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const Shape s(5 + rng() % 4, 1 + rng() % 3);
    const FunctionSets f = random_function(rng, s, 8 + rng() % 16, rng() % 6, 20 + rng() % 30);
    const cube_steps::Space space{&f.off, nullptr, nullptr};
    CubeSet cover = f.on;
    cube_steps::expand(cover, space, {});
    cube_steps::irredundant(cover, f.dc, {}, 1);
    for (;;) {
      CubeSet g = cover;
      cube_steps::reduce(g, f.dc, {}, true);
      cube_steps::expand(g, space, {});
      cube_steps::irredundant(g, f.dc, {}, 1);
      if (cost(g) < cost(cover)) {
        cover = std::move(g);
        continue;
      }
      if (!cube_steps::last_gasp(cover, f.dc, space, {}, 1)) break;
    }
    const std::string what = "trial " + std::to_string(trial);
    CubeSet one = cover, two = cover;
    const bool lower = cube_steps::super_gasp(one, f.dc, space, {}, 1);
    EXPECT_EQ(cube_steps::super_gasp(two, f.dc, space, {}, 2), lower) << what;
    EXPECT_TRUE(one == two) << what;
    expect_cover(f, one, what);
    expect_minimal_by_table(f, one, what);
    if (lower) {
      EXPECT_LT(cost(one), cost(cover)) << what;
      ++cheaper;
    } else {
      EXPECT_TRUE(one == cover) << what;
    }
    // Past the deadline it stops at once, the cover as it was.
    CubeSet late = cover;
    EXPECT_THROW(cube_steps::super_gasp(late, f.dc, space, runtime::Deadline::in_seconds(0), 1),
                 runtime::Interrupted)
        << what;
    EXPECT_TRUE(late == cover) << what;
  }
  EXPECT_GT(cheaper, 0);
}

TEST(CubeLoop, SameCoverForEveryThreadCountAndAtThePassedDeadline) {
  std::mt19937 rng(1984);
  const Shape s(14, 8);
  const FunctionSets f = random_function(rng, s, 200, 20, 60, false);
  const CubeSet one = best_cover(f, {f.on, split_outputs(f.on)}, {{}, 1});
  const CubeSet two = best_cover(f, {f.on, split_outputs(f.on)}, {{}, 2});
  expect_cover(f, one, "large function");
  EXPECT_LT(one.size(), f.on.size());
  EXPECT_TRUE(one == two) << "1 thread:\n" << one.text() << "2 threads:\n" << two.text();
  EXPECT_TRUE(minimise_cover(f, f.on, {{}, 2}) == minimise_cover(f, f.on, {{}, 1}));
  // Stopped before any work: the start comes back unchanged.
  EXPECT_TRUE(minimise_cover(f, f.on, {runtime::Deadline::in_seconds(0), 2}) == f.on);
}

TEST(CubeLoop, ContainmentTestsInsideTheLoopKeepTheDeadline) {
  // Every minterm of 10 inputs: a tautology whose proof splits on every
  // input, far past the recursion's first look at the deadline.
  const Shape s(10, 1);
  CubeSet minterms(s);
  for (unsigned m = 0; m < 1024; ++m) {
    std::string row;
    for (unsigned j = 0; j < 10; ++j) row += (m >> j) & 1 ? '1' : '0';
    minterms.add(row, "1");
  }
  std::vector<Word> whole(s.full());
  const CubeSet none(s);
  EXPECT_TRUE(cube_steps::covered_by(whole.data(), minterms, nullptr, CubeSet::npos, none, {}));
  const std::atomic<bool> stop{true};
  const runtime::Deadline stopped = runtime::Deadline::in_seconds(1e9, &stop);
  EXPECT_THROW(cube_steps::covered_by(whole.data(), minterms, nullptr, CubeSet::npos, none, stopped),
               runtime::Interrupted);
  EXPECT_THROW(cube_steps::is_tautology(minterms, stopped), runtime::Interrupted);
}

}  // namespace
}  // namespace brevot::improve
