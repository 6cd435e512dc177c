// The library's pipeline: minimise gives the reference heuristics' covers as
// cube values, `all` keeps the cheapest, the all-X cases settle the cover,
// and verify tells right covers from wrong ones.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "brevot/brevot.hpp"
#include "reference/random_problem.hpp"
#include "reference/reference.hpp"
#include "support/blocks.hpp"

namespace brevot {
namespace {

// Builds a Problem straight from cube strings, without checking that each string has n positions.
// The error tests rely on this to make malformed problems, such as a two-position cube in a
// four-variable problem, so that the library's own checks are the ones that throw.
Problem problem_of(unsigned n, const std::vector<std::string>& on, const std::vector<std::string>& dc) {
  Problem p;
  p.n = n;
  for (const auto& c : on) p.on.emplace_back(c);
  for (const auto& c : dc) p.dc.emplace_back(c);
  return p;
}

// Like problem_of, this does not check cube widths, so the "00" cube in a three-variable cover
// reaches verify and gets the width fault there.
Cover cover_of(unsigned n, const std::vector<std::string>& cubes) {
  Cover c{n, {}};
  for (const auto& t : cubes) c.cubes.emplace_back(t);
  return c;
}

// Keeps the cover's cube order, so comparing with cube_texts of a reference Block checks the order
// as well as the set.
std::vector<std::string> texts(const Cover& c) {
  std::vector<std::string> t;
  for (const Cube& cube : c.cubes) t.push_back(cube.text());
  return t;
}

// Runs 60 random problems from seed 23, each shaped for about 200 ON minterms. Every heuristic run
// through the library must give the reference transcription's cover cube for cube, pass verify,
// count the same ON minterms and report the same cost as its run inside `all` mode.
TEST(Minimise, EveryHeuristicGivesTheReferenceCoverAndItVerifies) {
  std::mt19937_64 rng(23);
  for (int i = 0; i < 60; ++i) {
    const reference::Problem r = reference::random_problem(rng, reference::random_shape(rng, 200));
    const Problem p = problem_of(r.n, r.on, r.dc);
    const auto arrays = reference::read_problem(r.text());
    if (!arrays) continue;  // all-X cases are checked below
    std::optional<Cost> cheapest;
    Result all = minimise(p, Algorithm::all);
    // `all` mode records one run per heuristic in heuristics() order, so run k pairs with
    // heuristics()[k] and with reference entry k.
    ASSERT_EQ(all.runs.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
      const Algorithm a = heuristics()[k];
      SCOPED_TRACE(std::string(name(a)) + " on problem " + std::to_string(i));
      const Result got = minimise(p, a);
      const Block expected = reference::kReferenceHeuristics[k](arrays->ondc, arrays->on);
      EXPECT_EQ(texts(got.cover), cube_texts(expected));
      EXPECT_TRUE(verify(p, got.cover).ok) << verify(p, got.cover).fault;
      EXPECT_EQ(got.stats.on_minterms, arrays->on.count());
      EXPECT_EQ(all.runs[k].cost, got.cover.cost());
      // Only a strictly lower Cost replaces the running minimum, so ties leave it unchanged; `all`
      // mode's cover must reach this minimum.
      if (!cheapest || got.cover.cost() < *cheapest) cheapest = got.cover.cost();
    }
    EXPECT_EQ(all.cover.cost(), *cheapest);
    // The kept heuristic is the first in menu order with that cost.
    for (const HeuristicRun& run : all.runs) {
      // The break stops at the first run of minimum cost, so later runs of the same cost are never
      // compared with the kept algorithm.
      if (run.cost == *cheapest) {
        EXPECT_EQ(all.algorithm, run.algorithm);
        break;
      }
    }
  }
}

// An all-X cube in the ON list means the function is 1 everywhere, so the cover is one all-X cube.
// An all-X DC list lets a single all-X cube cover any ON minterm. With nothing ON, the cover is
// empty. The lowercase x in "XxX" is read as X.
TEST(Minimise, AllXListsSettleTheCover) {
  struct Case {
    std::vector<std::string> on, dc, cover;
  };
  const Case cases[] = {
      {{"01X", "XXX", "111"}, {"000"}, {"XXX"}},  // ON all-X: 1 everywhere
      {{"011"}, {"XXX"}, {"XXX"}},                // DC all-X with ON minterms
      {{}, {"XxX"}, {}},                          // DC all-X, nothing ON: nothing to cover
      {{}, {"010"}, {}},                          // no ON minterm at all
  };
  for (const Case& c : cases) {
    const Problem p = problem_of(3, c.on, c.dc);
    // Only heuristic c is run, so these expected covers are asserted for c alone.
    const Result r = minimise(p, Algorithm::c);
    EXPECT_EQ(texts(r.cover), c.cover);
    EXPECT_TRUE(verify(p, r.cover).ok) << verify(p, r.cover).fault;
  }
}

// "0101" has four positions in a three-variable problem and throws. The cube with sixteen X's
// stands for 2^16 = 65,536 minterms and is refused as a limit error. lines() carries both message
// lines, and what() carries only the first.
TEST(Minimise, LimitsAndShapesAreErrors) {
  Problem wide = problem_of(3, {"0101"}, {});
  EXPECT_THROW(minimise(wide, Algorithm::a), Error);
  Problem many = problem_of(20, {"0000XXXXXXXXXXXXXXXX"}, {});
  try {
    minimise(many, Algorithm::a);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::limit);
    EXPECT_EQ(e.lines(), "Maximum number of minterms exceeded !\nProgram terminated.\n");
    EXPECT_STREQ(e.what(), "Maximum number of minterms exceeded !");
  }
}

// Best mode's cover does not depend on the threads it is given.
TEST(Minimise, BestModeCoverIsTheSameOnAnyNumberOfThreads) {
  const Problem p =
      problem_of(6, {"0000XX", "01X1X0", "1X0X01", "111X1X", "X01010", "0110X1"}, {"1111XX", "00X011"});
  // Default Params against four threads: best mode must keep the same cover and the same winning
  // algorithm.
  Params one;
  Params four;
  four.threads = 4;
  const Result a = minimise(p, Algorithm::best, one);
  const Result b = minimise(p, Algorithm::best, four);
  EXPECT_EQ(texts(a.cover), texts(b.cover));
  EXPECT_EQ(a.algorithm, b.algorithm);
  EXPECT_TRUE(verify(p, b.cover).ok);
}

// Every public function checks its arguments and throws Error, where they
// once overflowed buffers, read past the end of a cube or never returned.
TEST(Library, BadArgumentsAreErrors) {
  // wide exceeds the variable limit, narrow_cube has a two-position cube for n = 4, over_minterms
  // has seventeen X's (2^17 = 131,072 minterms), and none has no variables at all.
  const std::string w300(300, '1');
  const Problem wide = problem_of(300, {w300}, {});
  const Problem narrow_cube = problem_of(4, {"01"}, {});
  const Problem over_minterms = problem_of(20, {"000XXXXXXXXXXXXXXXXX"}, {});
  const Problem none = problem_of(0, {}, {});
  struct Case {
    const char* what;
    // Each call is a closure capturing the problems above by reference, so one loop can run every
    // case and compare the thrown kind.
    std::function<void()> call;
    Error::Kind kind;
  };
  const std::vector<Case> cases = {
      {"verify, 300 variables",
       [&] {
         verify(wide, Cover{300, {Cube(w300)}});
       },
       Error::Kind::limit},
      {"verify, no variables", [&] { verify(none, Cover{}); }, Error::Kind::usage},
      {"verify, a cube narrower than n",
       [&] {
         // The empty cover still throws, because verify rejects the problem's own narrow ON cube
         // before looking at the cover.
         verify(narrow_cube, Cover{4, {}});
       },
       Error::Kind::usage},
      {"lower_bound, 300 variables", [&] { lower_bound(wide); }, Error::Kind::limit},
      {"lower_bound, a cube narrower than n", [&] { lower_bound(narrow_cube); }, Error::Kind::usage},
      {"lower_bound, over the minterm limit", [&] { lower_bound(over_minterms); }, Error::Kind::limit},
      {"a cube of another character", [] { Cube("01z"); }, Error::Kind::usage},
      {"contains, different widths", [] { (void)Cube("01").contains(Cube("011")); }, Error::Kind::usage},
      {"intersects, different widths", [] { (void)Cube("011").intersects(Cube("01")); }, Error::Kind::usage},
      {"at, past the width", [] { (void)Cube("01").at(2); }, Error::Kind::usage},
      {"set, another character", [] { Cube("01").set(0, 'z'); }, Error::Kind::usage},
      {"write_problem_file, a cube narrower than n",
       [&] {
         std::ostringstream out;
         write_problem_file(out, narrow_cube);
       },
       Error::Kind::usage},
  };
  // A call that returns normally adds a failure and the loop goes on to the next case.
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
    }
  }
  // A function that is 1 everywhere has a bound of one cube, however many variables.
  EXPECT_EQ(lower_bound(problem_of(40, {std::string(40, 'X')}, {})), 1u);
}

TEST(Verify, TellsRightCoversFromWrongOnes) {
  // f = 1 on 00X, 110; don't care on 111.
  const Problem p = problem_of(3, {"00X", "110"}, {"111"});
  struct Case {
    std::vector<std::string> cover;
    bool ok;
    std::string fault;
  };
  // Duplicate cubes are accepted. 11X may take 111 because that minterm is DC. The fault text
  // names the first problem found: an uncovered ON minterm, a cube holding an OFF minterm, or a
  // cube of the wrong width.
  const Case cases[] = {
      {{"00X", "11X"}, true, ""},
      {{"00X", "110", "110"}, true, ""},
      {{"00X"}, false, "the ON minterm 110 is not covered"},
      {{"0XX", "110"}, false, "the cube 0XX holds 010, which is neither ON nor DC"},
      {{"00", "110"}, false, "the cube 00 does not have 3 positions"},
  };
  for (const Case& c : cases) {
    const Verification v = verify(p, cover_of(3, c.cover));
    EXPECT_EQ(v.ok, c.ok) << c.cover[0];
    EXPECT_EQ(v.fault, c.fault);
  }
  // With all-X lists: everything must be covered, or anything goes.
  const Problem one = problem_of(2, {"XX"}, {});
  EXPECT_TRUE(verify(one, cover_of(2, {"0X", "1X"})).ok);
  EXPECT_FALSE(verify(one, cover_of(2, {"0X", "11"})).ok);
  // Position 0 is the rightmost character. The ON minterm has variable 0 set, so X…X1 covers it
  // while X…1X, which needs variable 1 set, does not. Every other minterm is DC.
  const Problem free = problem_of(20, {"00000000000000000001"}, {"XXXXXXXXXXXXXXXXXXXX"});
  EXPECT_TRUE(verify(free, cover_of(20, {"XXXXXXXXXXXXXXXXXXX1"})).ok);
  EXPECT_FALSE(verify(free, cover_of(20, {"XXXXXXXXXXXXXXXXXX1X"})).ok);
}

// x and - are both read as X. at(i) counts from the right, so at(0) is the last character.
// literals() counts the non-X positions. The cover {1XX0, 0000} costs 2 cubes and 2 + 4 = 6
// literals, and Cost compares the cube count first: {2,9} < {3,1}.
TEST(Cubes, WrittenFormsAndCost) {
  const Cube c("1x-0");
  EXPECT_EQ(c.text(), "1XX0");
  EXPECT_EQ(c.at(0), '0');
  EXPECT_EQ(c.at(3), '1');
  EXPECT_EQ(c.literals(), 2u);
  EXPECT_TRUE(c.contains(Cube("1010")));
  EXPECT_FALSE(c.contains(Cube("0010")));
  EXPECT_TRUE(c.intersects(Cube("X0X0")));
  EXPECT_FALSE(c.intersects(Cube("XXX1")));
  EXPECT_THROW(Cube("10a"), Error);
  EXPECT_EQ((Cover{4, {c, Cube("0000")}}.cost()), (Cost{2, 6}));
  EXPECT_LT((Cost{2, 9}), (Cost{3, 1}));
}

// "8" parses as h, the eighth heuristic. "9" and "i" lie past the eight and give nullopt.
TEST(Algorithms, NamesParseBack) {
  for (const Algorithm a : heuristics()) EXPECT_EQ(parse_algorithm(name(a)), a);
  EXPECT_EQ(parse_algorithm("c"), Algorithm::c);
  EXPECT_EQ(parse_algorithm("8"), Algorithm::h);
  EXPECT_EQ(parse_algorithm("BEST"), Algorithm::best);
  EXPECT_EQ(parse_algorithm("9"), std::nullopt);
  EXPECT_EQ(parse_algorithm("i"), std::nullopt);
}

}  // namespace
}  // namespace brevot
