// Cube formation (cpt) and expansion (ssm).
#include "primitives/cube.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "primitives/neighbours.hpp"
#include "support/blocks.hpp"
#include "support/term_sets.hpp"

namespace brevot {
namespace {

using testing::make_term_set;
using testing::term_texts;
using testing::term_with;
using Texts = std::vector<std::string>;

// One spanned-cube check; the expected cube is compared with the result reversed into written
// order.
struct CptCase {
  const char* name;
  unsigned n;
  Texts terms;       // term 0 first, written variable n - 1 first
  std::string cube;  // written variable n - 1 first
};

TEST(Cpt, SpansTheSmallestCubeAroundTheTerms) {
  const std::vector<CptCase> cases = {
      {"no neighbours: the minterm itself", 3, {"101"}, "101"},
      {"neighbours 001 and 100 of 000", 3, {"000", "001", "100"}, "X0X"},
      {"terms not at distance 1", 4, {"0110", "0011"}, "0X1X"},
      {"a repeated neighbour adds no X", 3, {"110", "111", "111"}, "11X"},
      {"two bytes per term", 10, {"1000000001", "0000000001", "1000000000"}, "X00000000X"},
  };
  for (const CptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CubeString d = cpt(make_term_set(c.n, c.terms));
    // Size n + 1 shows the terminator is part of the string.
    ASSERT_EQ(d.size(), c.n + 1);
    EXPECT_EQ(d[c.n], '\0');
    EXPECT_EQ(reversed(cube_chars(d)), c.cube);
  }
}

TEST(Cpt, StoresVariableZeroFirst) {
  // Written 100: stored as "0", "0", "1".
  const CubeString d = cpt(make_term_set(3, {"100", "000"}));
  EXPECT_EQ(std::string(d.data()), "00X");
}

TEST(Cpt, ReadsOnlyByte1AsTheCount) {
  Block c = make_term_set(3, {"000", "001", "110"});
  // A last index of 1 limits the set to 000 and 001, so 110 is ignored and only variable 0 becomes
  // X.
  c[1] = 1;
  c[2] = 1;  // not part of the count
  EXPECT_EQ(reversed(cube_chars(cpt(c))), "00X");
}

TEST(Cpt, SpannedCubeOfANeighbourListHoldsEveryListedTerm) {
  // The fixed seed makes the random arrays the same on every run.
  std::mt19937 rng(11);
  for (unsigned n : {5u, 12u, 70u}) {
    Texts terms;
    for (int i = 0; i < 200; ++i) {
      std::string s(n, '0');
      for (auto& ch : s) ch = rng() % 2 ? '1' : '0';
      terms.push_back(s);
    }
    const Block a = make_minterm_array(n, terms);
    for (int i = 0; i < 20; ++i) {
      // Limit 255 never stops early, since a minterm has at most n neighbours.
      const Block list = adjacent(a.term(static_cast<std::size_t>(i)), a, 255);
      const CubeString d = cpt(list);
      const Block e = ssm(d);
      // One X per neighbour.
      ASSERT_EQ(e[1], list[1]);
      // exist returns 0 when found; topow(e[1]) searches every term of the cube.
      for (unsigned j = 0; j <= list[1]; ++j) EXPECT_EQ(exist(list.term(j), e, topow(e[1])), 0);
    }
  }
}

struct SsmCase {
  const char* name;
  std::string stored;  // the cube string, variable 0 first
  Texts terms;         // expansion order, written variable n - 1 first
};

// "X0X1" (variable 0 first) has X at variables 0 and 2: base 1000, then counting over (v0, v2)
// gives 1001, 1100, 1101.
TEST(Ssm, ExpandsInCounterOrderOverTheXPositions) {
  const std::vector<SsmCase> cases = {
      {"1X0X", "X0X1", {"1000", "1001", "1100", "1101"}},
      {"lower-case x", "x0x1", {"1000", "1001", "1100", "1101"}},
      {"no X: one term", "101", {"101"}},
      {"other characters are 1", "a0?1", {"1101"}},
      {"all X", "XXX", {"000", "001", "010", "011", "100", "101", "110", "111"}},
      {"X across a byte boundary",
       "XX0000000X1",
       {"10000000000", "10000000001", "10000000010", "10000000011", "11000000000", "11000000001",
        "11000000010", "11000000011"}},
  };
  for (const SsmCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Block e = ssm(std::string_view(c.stored));
    const unsigned n = static_cast<unsigned>(c.stored.size());
    EXPECT_EQ(e[0], n);
    EXPECT_EQ(topow(e[1]), c.terms.size());
    EXPECT_EQ(e[3], nspm_for(n));
    ASSERT_EQ(e.size(), 4 + c.terms.size() * nspm_for(n));
    EXPECT_EQ(term_texts(e, c.terms.size()), c.terms);
  }
}

TEST(Ssm, ReadsTheCubeUpToItsTerminator) {
  // The NUL at index 2 cuts off the trailing XX, leaving n = 2 with one X.
  const Block e = ssm(std::string_view("X1\0XX", 5));
  EXPECT_EQ(e[0], 2);
  EXPECT_EQ(e[1], 1);
  EXPECT_EQ(term_texts(e, 2), (Texts{"10", "11"}));
}

TEST(Ssm, AllXCubeCountsFromZeroUp) {
  const Block e = ssm(std::string_view(std::string(12, 'X')));
  EXPECT_EQ(e[1], 12);
  ASSERT_EQ(e.size(), 4u + 4096 * 2);
  for (unsigned t = 0; t < 4096; ++t) {
    // With every position X, term t's twelve bits equal t itself, byte 0 holding the low eight.
    ASSERT_EQ(e.term(t)[0] | e.term(t)[1] << 8, static_cast<int>(t)) << t;
  }
}

TEST(Ssm, WideCubeSetsTheRightBits) {
  std::string stored(255, '0');
  stored[0] = 'X';
  stored[100] = 'X';
  stored[254] = 'X';
  // Variable 7 is 1 in every term, and the X positions 0, 100 and 254 lie in different bytes.
  stored[7] = '1';
  const Block e = ssm(std::string_view(stored));
  EXPECT_EQ(e[1], 3);
  EXPECT_EQ(e[3], 32);
  const Texts expected = {term_with(255, {7}),           term_with(255, {0, 7}),
                          term_with(255, {7, 100}),      term_with(255, {0, 7, 100}),
                          term_with(255, {7, 254}),      term_with(255, {0, 7, 254}),
                          term_with(255, {7, 100, 254}), term_with(255, {0, 7, 100, 254})};
  EXPECT_EQ(term_texts(e, 8), expected);
}

TEST(Ssm, MakesNoMembershipTest) {
  // The mark stays at its maximum only if ssm never calls exist.
  set_mem2(0xFFFFFFFFu);
  const Block e = ssm(std::string_view("XX1"));
  EXPECT_EQ(mem2(), 0xFFFFFFFFu);
}

TEST(Topow, DoublesIn32Bits) {
  EXPECT_EQ(topow(0), 1u);
  EXPECT_EQ(topow(1), 2u);
  EXPECT_EQ(topow(16), 65536u);
  EXPECT_EQ(topow(31), 2147483648u);
  // Shifting 1 left 32 times leaves 32 bits, giving 0.
  EXPECT_EQ(topow(32), 0u);
  EXPECT_EQ(topow(255), 0u);
}

}  // namespace
}  // namespace brevot
