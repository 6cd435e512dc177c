// The membership test and the neighbour queries: adjacency, adjacent with
// its early stop, adj_of_mi.
#include "primitives/neighbours.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "primitives/cube.hpp"
#include "runtime/memory.hpp"
#include "support/blocks.hpp"
#include "support/term_sets.hpp"

namespace brevot {
namespace {

using testing::term_texts;
using testing::term_with;
using Texts = std::vector<std::string>;

TEST(Exist, EmptySearchReturnsAbsentAndStillLowersMem2) {
  const Block a = make_minterm_array(3, {"000", "101"});
  const auto t = pack_term("000");
  set_mem2(0xFFFFFFFFu);
  const std::uint32_t now = coreleft();
  ASSERT_LT(now, 0xFFFFFFFFu);  // the array itself is held
  EXPECT_EQ(exist(t.data(), a, 0), 0xFF);
  EXPECT_EQ(mem2(), now);
  // A membership test never raises the mark.
  set_mem2(5);
  EXPECT_EQ(exist(t.data(), a, 2), 0);
  EXPECT_EQ(mem2(), 5u);
}

TEST(Exist, LooksOnlyAtTheFirstMTerms) {
  Block a = make_minterm_array(4, {"0001", "0010", "0100", "1000"});
  const auto last = pack_term("1000");
  EXPECT_EQ(exist(last.data(), a, 4), 0);
  EXPECT_EQ(exist(last.data(), a, 3), 0xFF);
  // A block kept one term larger than its count: the extra term is not found
  // when searching over the count.
  a.set_count(3);
  EXPECT_EQ(exist(last.data(), a, a.count()), 0xFF);
  const auto first = pack_term("0001");
  EXPECT_EQ(exist(first.data(), a, 1), 0);
}

TEST(Exist, TermPresentTwiceIsFoundAtItsFirstCopy) {
  const Block a = make_minterm_array(3, {"111", "010", "001", "010"});
  const auto dup = pack_term("010");
  EXPECT_EQ(exist(dup.data(), a, 1), 0xFF);
  EXPECT_EQ(exist(dup.data(), a, 2), 0);
  EXPECT_EQ(exist(dup.data(), a, 4), 0);
}

TEST(Exist, TakesTheTermWidthFromByte3OfAnyBlock) {
  // A neighbour list of n = 12 (2 bytes per term): last-index count 1.
  Block c = make_minterm_array(12, {"000000000000", "100000000000"});
  c.set_count(1);
  c[2] = 0;
  const auto nb = pack_term("100000000000");
  EXPECT_EQ(exist(nb.data(), c, 2), 0);
  const auto other = pack_term("000000000001");
  EXPECT_EQ(exist(other.data(), c, 2), 0xFF);
}

// n = 3, written variable 2 first.
Block small_array() { return make_minterm_array(3, {"000", "001", "010", "100", "111"}); }

TEST(Adjacency, CountsNeighboursPresentInTheArray) {
  const Block a = small_array();
  struct Case {
    const char* term;
    std::uint8_t expected;
  };
  for (const Case& c :
       {Case{"000", 3}, Case{"111", 0}, Case{"001", 1}, Case{"101", 3}, Case{"011", 3}, Case{"110", 3}}) {
    SCOPED_TRACE(c.term);
    const auto t = pack_term(c.term);
    EXPECT_EQ(adjacency(t.data(), a), c.expected);
  }
}

TEST(Adjacency, SearchesOnlyTheCountedTerms) {
  Block a = make_minterm_array(3, {"000", "001", "010"});
  a.set_count(2);  // 010 is stored but not counted
  const auto t = pack_term("000");
  EXPECT_EQ(adjacency(t.data(), a), 1);
  const Block list = adjacent(t.data(), a, 255);
  EXPECT_EQ(list[1], 1);
}

struct AdjacentCase {
  const char* term;
  std::uint8_t limit;
  std::uint8_t k;
  Texts stored;  // term 0, then the stored neighbours
};

TEST(Adjacent, ListsNeighboursInVariableOrderWithAnEarlyStop) {
  const Block a = small_array();
  const std::vector<AdjacentCase> cases = {
      {"000", 255, 3, {"000", "001", "010", "100"}},
      {"000", 3, 3, {"000", "001", "010", "100"}},  // k = limit: exactly limit neighbours
      {"000", 2, 3, {"000", "001", "010"}},         // k = limit + 1: more than limit
      {"000", 1, 2, {"000", "001"}},
      {"000", 0, 1, {"000"}},
      {"111", 255, 0, {"111"}},
      {"111", 0, 0, {"111"}},
      {"001", 1, 1, {"001", "000"}},
      {"110", 255, 3, {"110", "111", "100", "010"}},  // the minterm itself need not be in the array
  };
  for (const AdjacentCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " limit " + std::to_string(c.limit));
    const auto t = pack_term(c.term);
    const Block list = adjacent(t.data(), a, c.limit);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], c.k);
    EXPECT_EQ(list[2], 0);
    EXPECT_EQ(list[3], 1);
    ASSERT_EQ(list.size(), 4 + c.stored.size());
    EXPECT_EQ(term_texts(list, c.stored.size()), c.stored);
  }
}

// 255 variables: the zero minterm and every one of its 255 neighbours.
TEST(Adjacent, AllTwoHundredFiftyFiveNeighbours) {
  Texts terms{std::string(255, '0')};
  for (unsigned v = 0; v < 255; ++v) terms.push_back(term_with(255, {v}));
  const Block a = make_minterm_array(255, terms);
  const auto zero = pack_term(terms[0]);
  EXPECT_EQ(adjacency(zero.data(), a), 255);

  const Block all = adjacent(zero.data(), a, 255);
  EXPECT_EQ(all[1], 255);
  EXPECT_EQ(all[3], 32);
  ASSERT_EQ(all.size(), 4u + 256 * 32);
  EXPECT_EQ(term_texts(all, 256), terms);

  const Block stopped = adjacent(zero.data(), a, 254);
  EXPECT_EQ(stopped[1], 255);
  ASSERT_EQ(stopped.size(), 4u + 255 * 32);
  EXPECT_EQ(term_texts(stopped, 255), Texts(terms.begin(), terms.begin() + 255));

  // A neighbour of the last variable has one neighbour: the zero minterm.
  const auto top = pack_term(terms[255]);
  EXPECT_EQ(adjacency(top.data(), a), 1);
}

TEST(Adjacent, AllocationPointsFollowTheNeighboursStored) {
  const Block a = small_array();
  const auto t = pack_term("000");
  struct Case {
    std::uint8_t limit;
    std::uint64_t points;  // list, scratch, one per stored neighbour
  };
  for (const Case& c : {Case{255, 5}, Case{2, 4}, Case{1, 3}, Case{0, 2}}) {
    set_failing_alloc_point(0);
    const Block list = adjacent(t.data(), a, c.limit);
    EXPECT_EQ(alloc_points_so_far(), c.points) << "limit " << int(c.limit);
  }
}

// The cube XXX spanned from ON minterm 000 with don't-cares 001, 010, 100,
// 011: 101, 110 and 111 are missing from the ON+DC array.
TEST(AdjOfMi, CountsCubeNeighboursOutsideTheArray) {
  const Block a = make_minterm_array(3, {"000", "001", "010", "100", "011"});
  const Block cube = ssm(std::string_view("XXX"));
  struct Case {
    const char* mi;
    std::uint8_t weight;
  };
  for (const Case& c :
       {Case{"001", 1}, Case{"010", 1}, Case{"100", 2}, Case{"000", 0}, Case{"111", 2}, Case{"101", 1}}) {
    SCOPED_TRACE(c.mi);
    const auto t = pack_term(c.mi);
    EXPECT_EQ(adj_of_mi(t.data(), cube, a), c.weight);
  }
}

TEST(AdjOfMi, IgnoresNeighboursOutsideTheCube) {
  const Block a = make_minterm_array(3, {"000"});
  // 0XX (stored X, X, 0): 001 has 000 and 011 inside, 101 outside.
  const Block cube = ssm(std::string_view("XX0"));
  const auto t = pack_term("001");
  EXPECT_EQ(adj_of_mi(t.data(), cube, a), 1);
  // A cube without X holds one term: every neighbour lies outside it.
  const Block point = ssm(std::string_view("100"));
  const auto one = pack_term("001");
  EXPECT_EQ(adj_of_mi(one.data(), point, a), 0);
}

TEST(NeighbourQueries, EveryLookupSamplesMemory) {
  const Block a = small_array();
  const auto t = pack_term("000");
  set_mem2(0xFFFFFFFFu);
  EXPECT_EQ(adjacency(t.data(), a), 3);
  EXPECT_LT(mem2(), 0xFFFFFFFFu);
  set_mem2(0xFFFFFFFFu);
  const Block list = adjacent(t.data(), a, 0);
  EXPECT_LT(mem2(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace brevot
