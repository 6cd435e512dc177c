// \brief Minimisation of whole PLAs: every cover verified at cube level, best
// mode sharing rows and never worse than the merged per-output covers, exact
// mode at the fewest rows with a bound that holds, the same cover for any
// number of threads.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/pla_minimise.hpp"
#include "brevot/brevot.hpp"
#include "io/pla_access.hpp"
#include "model/convert.hpp"

namespace brevot {
namespace {

Pla random_pla(std::mt19937& rng, unsigned n, unsigned m, unsigned rows) {
  std::string text = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
  for (unsigned r = 0; r < rows; ++r) {
    for (unsigned j = 0; j < n; ++j) text += "01--"[rng() % 4];
    text += ' ';
    for (unsigned k = 0; k < m; ++k) text += "1100-"[rng() % 5];
    text += '\n';
  }
  std::istringstream in(text);
  return read_pla(in, "random.pla");
}

Pla pla_of(const std::string& text) {
  std::istringstream in(text);
  return read_pla(in, "table.pla");
}

// Many outputs' own rows are taken with the PLA's rows that lie in others
// found once; an output is sifted only when two of its rows lie in each
// other. Each output must still get exactly output_rows' cover, and the
// covers joined from packed rows the same PLA rows as join_outputs gives.
TEST(MinimisePla, OwnRowsOfManyOutputsAreEachOutputsOwnRows) {
  std::vector<Pla> plas = {
      // Row 1 lies in row 0 and row 2 equals row 0: output 0, fed by all
      // three, keeps row 0 alone; output 2 is fed by rows 1 and 3, which lie
      // in no other, and keeps both.
      pla_of(".i 3\n.o 3\n1-- 100\n10- 101\n1-- 100\n0-1 011\n"),
      // No row lies in another: no output is sifted.
      pla_of(".i 4\n.o 2\n10-- 11\n01-- 10\n--11 01\n"),
  };
  std::mt19937 rng(77);
  for (int round = 0; round < 6; ++round) {
    // Narrow rows lie in one another often (every output sifted), wide ones rarely.
    const unsigned n = round % 2 ? 3 + rng() % 3 : 40 + rng() % 40;
    plas.push_back(random_pla(rng, n, 3 + rng() % 6, 5 + rng() % 30));
  }
  for (std::size_t c = 0; c < plas.size(); ++c) {
    const Pla& pla = plas[c];
    const OwnRows own(pla);
    OutputJoin join(pla.inputs, pla.outputs);
    std::vector<Cover> covers;
    for (unsigned k = 0; k < pla.outputs; ++k) {
      const model::CubeSet rows = own(k);
      covers.push_back(output_rows(pla, k).result.cover);
      EXPECT_EQ(model::to_cover(rows, 0).cubes, covers.back().cubes) << "case " << c << " output " << k;
      // Packed rows for the even outputs, cube strings for the odd ones.
      if (k % 2 == 0) {
        join.add(k, rows);
      } else {
        join.add(k, covers.back());
      }
    }
    EXPECT_EQ(join.take(), join_outputs(pla.inputs, covers)) << "case " << c;
  }
}

TEST(MinimisePla, BestSharesRowsAndIsNeverWorseThanTheOutputsApart) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 12; ++round) {
    // Some within the heuristics' limits, some wider (cube level only).
    const unsigned n = round % 3 == 2 ? 30 + rng() % 40 : 4 + rng() % 8;
    const Pla pla = random_pla(rng, n, 2 + rng() % 5, 6 + rng() % 20);
    const PlaResult all = minimise(pla, Algorithm::all);
    const PlaResult best = minimise(pla, Algorithm::best);
    EXPECT_TRUE(verify(pla, all.cover).ok) << round;
    const PlaCheck check = verify(pla, best.cover);
    EXPECT_TRUE(check.ok) << round << ": " << check.fault;
    EXPECT_LE(best.cover.size(), all.cover.size()) << round;
    ASSERT_TRUE(best.lower_bound.has_value());
    EXPECT_LE(*best.lower_bound, best.cover.size()) << round;
    ASSERT_EQ(best.outputs.size(), pla.outputs);
    // Wide outputs start at cube level, outputs of at most 1,024 minterms
    // from the heuristics.
    for (const PlaOutputResult& o : best.outputs) {
      const bool heuristics = o.cube_level.empty() && !o.cube_start;
      if (n > 20 || n <= 10) {
        EXPECT_EQ(heuristics, n <= 10) << round;
      }
    }
    Params two;
    two.threads = 2;
    EXPECT_EQ(minimise(pla, Algorithm::best, two).cover, best.cover) << round;

    // Exact mode starts from best mode's cover and proves its rows.
    const PlaResult exact = minimise(pla, Algorithm::exact);
    const PlaCheck exact_check = verify(pla, exact.cover);
    EXPECT_TRUE(exact_check.ok) << round << ": " << exact_check.fault;
    EXPECT_LE(exact.cover.size(), best.cover.size()) << round;
    ASSERT_TRUE(exact.lower_bound.has_value());
    EXPECT_LE(*best.lower_bound, exact.cover.size()) << round;
    if (n <= 20) {
      EXPECT_TRUE(exact.proven_minimal) << round;
      EXPECT_EQ(*exact.lower_bound, exact.cover.size()) << round;
    }
    EXPECT_EQ(exact.proven_minimal, *exact.lower_bound >= exact.cover.size()) << round;
    EXPECT_FALSE(exact.out_of_time) << round;
    EXPECT_EQ(minimise(pla, Algorithm::exact, two).cover, exact.cover) << round;
  }
}

// Past 1,024 minterms, an output starts from the heuristics only while it is
// small for the PLA's rows: some 4,100 minterms on 2 rows start at cube
// level, on 300 rows from the heuristics (in best mode for a PLA of one
// output).
TEST(MinimisePla, LargeOutputsOfFewRowsStartAtCubeLevel) {
  struct Case {
    unsigned outputs, rows;
    bool heuristics;
  };
  for (const Case& c : {Case{2, 2, false}, Case{2, 300, true}, Case{1, 2, false}, Case{1, 300, true}}) {
    // One row of 4,096 minterms feeding every output, then single minterms
    // feeding the first.
    std::string text =
        ".i 14\n.o " + std::to_string(c.outputs) + "\n00------------ " + std::string(c.outputs, '1') + "\n";
    for (unsigned r = 1; r < c.rows; ++r) {
      text += "11";
      for (int b = 11; b >= 0; --b) text += "01"[(r >> b) & 1];
      text += " 1" + std::string(c.outputs - 1, '0') + "\n";
    }
    const Pla pla = pla_of(text);
    for (unsigned k = 0; k < pla.outputs; ++k) {
      const PlaOutputResult o = joint_start(pla, k, Params{});
      EXPECT_EQ(o.cube_level.empty() && !o.cube_start, c.heuristics) << c.outputs << " " << c.rows;
    }
    // Either way the outputs have their bound on cubes.
    for (const PlaOutputResult& o : minimise(pla, Algorithm::best).outputs)
      EXPECT_TRUE(o.result.lower_bound.has_value()) << c.outputs << " " << c.rows;
  }
}

// A PLA of one output shares no rows, so best mode on the PLA must keep up
// with best mode on the output alone: the fixture once ended a row behind
// (17 to 16) when the joint run started only from the eight heuristics'
// unimproved cover.
TEST(MinimisePla, BestOnOneOutputIsNeverWorseThanTheOutputAlone) {
  std::vector<Pla> plas;
  std::istringstream fixture(
      ".i 8\n.o 1\n"
      "100-1--1 1\n"
      "01000-01 -\n"
      "00-0-0-0 1\n"
      "-0010-00 -\n"
      "11-1001- -\n"
      "0001100- 1\n"
      "0---0-00 1\n"
      "01000001 1\n"
      "010-0100 -\n"
      "00011111 1\n"
      "-0101101 1\n"
      "00-00011 -\n"
      "110-1011 1\n"
      "010001-0 1\n"
      "0--01-01 -\n"
      "11011001 1\n"
      "10-00000 1\n"
      "1-0--000 1\n"
      "-1-00110 -\n"
      "00--1000 1\n"
      "1-000011 1\n"
      "11011010 -\n"
      "-1-1111- 1\n"
      "00000100 1\n"
      "0101010- -\n"
      "01101000 -\n"
      "01101--1 1\n"
      "1-001111 1\n"
      "0000-1-1 1\n"
      "01100-10 -\n"
      "110-01-1 1\n"
      "01111--1 1\n"
      "0-010101 -\n"
      "01111001 -\n"
      "000010-1 1\n"
      "-001-010 -\n"
      "11001001 1\n"
      ".e\n");
  plas.push_back(read_pla(fixture, "one_output.pla"));
  std::mt19937 rng(16);
  for (int round = 0; round < 12; ++round) plas.push_back(random_pla(rng, 6 + rng() % 4, 1, 15 + rng() % 30));
  for (std::size_t i = 0; i < plas.size(); ++i) {
    const Pla& pla = plas[i];
    const PlaResult joint = minimise(pla, Algorithm::best);
    const Result alone = minimise(pla.problem(0), Algorithm::best);
    const PlaCheck check = verify(pla, joint.cover);
    EXPECT_TRUE(check.ok) << i << ": " << check.fault;
    EXPECT_LE(joint.cover.size(), alone.cover.cubes.size()) << i;
    Params two;
    two.threads = 2;
    EXPECT_EQ(minimise(pla, Algorithm::best, two).cover, joint.cover) << i;
  }
}

// The fewest rows of small PLAs, worked out by hand; a minterm both ON and
// DC is a don't care, so it neither needs a row nor counts in the bound.
TEST(MinimisePla, ExactGivesTheFewestRows) {
  struct Case {
    const char* what;
    const char* pla;
    std::size_t rows;
  };
  const Case cases[] = {
      {"ON and DC overlap", ".i 2\n.o 1\n00 1\n11 1\n11 -\n", 1},
      {"no ON minterm", ".i 3\n.o 2\n1-0 --\n", 0},
      {"one output always 1", ".i 2\n.o 2\n-- 10\n11 01\n", 2},
      {"one row feeds both outputs", ".i 3\n.o 2\n110 10\n111 10\n11- 01\n0-1 01\n", 2},
      {"parity shared by two outputs", ".i 3\n.o 2\n100 11\n010 11\n001 11\n111 11\n", 4},
  };
  for (const Case& c : cases) {
    const Pla pla = pla_of(c.pla);
    const PlaResult exact = minimise(pla, Algorithm::exact);
    EXPECT_TRUE(verify(pla, exact.cover).ok) << c.what;
    EXPECT_EQ(exact.cover.size(), c.rows) << c.what << "\n" << exact.cover.text();
    EXPECT_TRUE(exact.proven_minimal) << c.what;
    EXPECT_EQ(exact.lower_bound, c.rows) << c.what;
    const PlaResult best = minimise(pla, Algorithm::best);
    ASSERT_TRUE(best.lower_bound.has_value());
    EXPECT_LE(*best.lower_bound, c.rows) << c.what;
  }
}

// With no time at all, exact mode still hands out a correct cover, with a
// bound that holds, marked as cut short and not proven.
TEST(MinimisePla, ExactWithoutTimeIsCorrectButNotProven) {
  std::mt19937 rng(77);
  const Pla pla = random_pla(rng, 8, 4, 30);
  const PlaResult full = minimise(pla, Algorithm::exact);
  ASSERT_TRUE(full.proven_minimal);
  Params none;
  none.time_limit_seconds = 0;
  const PlaResult cut = minimise(pla, Algorithm::exact, none);
  EXPECT_TRUE(verify(pla, cut.cover).ok);
  EXPECT_TRUE(cut.out_of_time);
  ASSERT_TRUE(cut.lower_bound.has_value());
  EXPECT_LE(*cut.lower_bound, full.cover.size());
  EXPECT_GT(cut.cover.size(), full.cover.size()) << "the start was already minimal: a weak fixture";
  EXPECT_FALSE(cut.proven_minimal);
}

}  // namespace
}  // namespace brevot
