// Removal of covered minterms and the adjusted scan position.
#include "primitives/reduce.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "primitives/cube.hpp"
#include "support/blocks.hpp"
#include "support/term_sets.hpp"

namespace brevot {
namespace {

using testing::make_term_set;
using testing::term_texts;
using Texts = std::vector<std::string>;
using ReduceFn = std::function<Reduced(const Block&, Block, std::int32_t)>;

// Names one way of removing, so the trace of a failing case says which of the three ran it.
struct Way {
  const char* name;
  ReduceFn fn;
};

// The entry point and both ways it can take.
const std::vector<Way>& ways() {
  // Built once, on the first call; each lambda moves its array into the call, since the way takes
  // `b` over.
  static const std::vector<Way> all = {
      {"reduce", [](const Block& c, Block b, std::int32_t p) { return reduce(c, std::move(b), p); }},
      {"search",
       [](const Block& c, Block b, std::int32_t p) { return detail::reduce_by_search(c, std::move(b), p); }},
      {"index",
       [](const Block& c, Block b, std::int32_t p) { return detail::reduce_by_index(c, std::move(b), p); }},
  };
  return all;
}

// Checks the header as well as the terms, so a removal that lowers the count without shrinking the
// block to 4 + count * nspm bytes fails here.
void expect_array(const Block& b, unsigned n, const Texts& terms) {
  EXPECT_EQ(b.n(), n);
  EXPECT_EQ(b.nspm(), nspm_for(n));
  EXPECT_EQ(b.count(), terms.size());
  EXPECT_EQ(b.size(), 4 + terms.size() * nspm_for(n));
  EXPECT_EQ(term_texts(b, b.count()), terms);
}

const std::string t0 = "000", t1 = "001", t2 = "010", t3 = "011", t4 = "100";

// One row: the array, the set, the starting position, the terms expected to remain in order, and
// the expected adjusted position.
struct ReduceCase {
  const char* name;
  Texts b;
  Texts set;
  std::int32_t pos;
  Texts left;
  std::int32_t adjusted;
};

TEST(Reduce, RemovesTheSetAndFollowsTheScanPosition) {
  const Texts five = {t0, t1, t2, t3, t4};
  // First row traced: t2 goes at j = 2 = pos, a hit; t0 goes at j = 0 < 2, so pos falls to 1; t4
  // goes at j = 2, past pos; the hit gives 1 - 1 = 0. For t1 alone at pos 2, j = 1 < 2 lowers pos
  // to 1, which then equals j, so it is a hit too.
  const std::vector<ReduceCase> cases = {
      {"processed term, one before it, one after it", five, {t2, t0, t4}, 2, {t1, t3}, 0},
      {"processed term first in the array", five, {t0}, 0, {t1, t2, t3, t4}, -1},
      {"all set terms absent", five, {"111", "110"}, 3, five, 3},
      {"every term removed", five, {t4, t3, t2, t1, t0}, 4, {}, -1},
      {"a set term given twice is removed once", {t0, t1, t2}, {t1, t1}, 1, {t0, t2}, 0},
      {"the term after the processed one moves onto the position", five, {t2, t3}, 2, {t0, t1, t4}, 1},
      {"terms after the position only", five, {t3, "111", t4}, 1, {t0, t1, t2}, 1},
      {"negative position stays", five, {t0, t1}, -1, {t2, t3, t4}, -1},
      {"position beyond the array", five, {t4}, 9, {t0, t1, t2, t3}, 8},
      {"only the term just before the position: it counts as a hit", five, {t1}, 2, {t0, t2, t3, t4}, 0},
      {"only a term two before the position", five, {t0}, 2, {t1, t2, t3, t4}, 1},
      {"array held twice: the first copy goes first", {t0, t1, t0, t2}, {t0, t0}, 2, {t1, t2}, 0},
  };
  for (const ReduceCase& c : cases) {
    for (const Way& way : ways()) {
      SCOPED_TRACE(std::string(c.name) + " / " + way.name);
      const Block set = make_term_set(3, c.set);
      Reduced r = way.fn(set, make_minterm_array(3, c.b), c.pos);
      expect_array(r.b, 3, c.left);
      EXPECT_EQ(r.pos, c.adjusted);
      EXPECT_EQ(term_texts(set, c.set.size()), c.set);  // the set is not changed
    }
  }
}

// 400 terms push both the count and the position past one byte: the hit at j = 300 must give 299,
// not a value cut to its low byte.
TEST(Reduce, AdjustedPositionBeyond255) {
  Texts terms;
  for (unsigned i = 0; i < 400; ++i) {
    std::string s(9, '0');
    for (unsigned v = 0; v < 9; ++v) s[8 - v] = (i >> v) & 1 ? '1' : '0';
    terms.push_back(s);
  }
  Texts left = terms;
  left.erase(left.begin() + 300);
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    Reduced r = way.fn(make_term_set(9, {terms[300]}), make_minterm_array(9, terms), 300);
    EXPECT_EQ(r.pos, 299);
    expect_array(r.b, 9, left);
  }
}

// A cube minterm set whose bytes 1-2 the caller set to 2^x - 1.
TEST(Reduce, TakesACubeMintermSet) {
  Block e = ssm(std::string_view("X10"));  // written 01X: 010, 011
  // Bytes 1-2 become the last index 2^x - 1, here 1, so both minterms are read: 010 at index 1 is
  // a hit at pos 1, and 011 lies past it, giving 0.
  e.set_count(static_cast<std::uint16_t>(topow(e[1]) - 1));
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    Reduced r = way.fn(e, make_minterm_array(3, {"000", "010", "101", "011", "110"}), 1);
    expect_array(r.b, 3, {"000", "101", "110"});
    EXPECT_EQ(r.pos, 0);
  }
}

TEST(Reduce, MakesNoMembershipTestAndOneAllocationPointPerRemoval) {
  for (const Way& way : ways()) {
    SCOPED_TRACE(way.name);
    // t2 and t0 are removed, 111 is absent, and the second t2 is no longer in the array, so there
    // are exactly two removals.
    const Block set = make_term_set(3, {t2, "111", t0, t2});
    set_mem2(0xFFFFFFFFu);
    set_failing_alloc_point(0);
    Reduced r = way.fn(set, make_minterm_array(3, {t0, t1, t2, t3, t4}), 2);
    // mem2 is preset to its largest value and stays there, so no low-water sample was taken.
    EXPECT_EQ(mem2(), 0xFFFFFFFFu);
    EXPECT_EQ(alloc_points_so_far(), 2u);  // one per removal
    EXPECT_EQ(r.b.count(), 3);
  }
}

// Random arrays, sets (with absent and repeated terms) and positions: the
// indexed way gives the same array and position as the plain search.
TEST(Reduce, IndexedWayAgreesWithTheSearch) {
  // Fixed seed, so a failing round can be reproduced.
  std::mt19937 rng(3);
  for (unsigned n : {4u, 10u, 40u, 255u}) {
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE("n " + std::to_string(n) + " round " + std::to_string(round));
      auto random_term = [&] {
        std::string s(n, '0');
        for (auto& ch : s) ch = rng() % 2 ? '1' : '0';
        return s;
      };
      Texts b;
      // Four variables allow only 16 distinct terms, so the array is capped there and the loop
      // stops once all 16 are drawn.
      const unsigned want = 1 + rng() % (n == 4 ? 16 : 300);
      while (b.size() < want) {
        const std::string t = random_term();
        if (std::find(b.begin(), b.end(), t) == b.end()) b.push_back(t);
        if (n == 4 && b.size() == 16) break;
      }
      Texts set;
      const unsigned size = 1 + rng() % 80;
      // About two set terms in three come from the array, repeats possible; the rest are random
      // and may be absent.
      for (unsigned i = 0; i < size; ++i) set.push_back(rng() % 3 ? b[rng() % b.size()] : random_term());
      // Positions run from -2 to the array's size + 1, covering negative positions and positions
      // past the end.
      const auto pos = static_cast<std::int32_t>(rng() % (b.size() + 4)) - 2;
      const Block c = make_term_set(n, set);
      Reduced plain = detail::reduce_by_search(c, make_minterm_array(n, b), pos);
      Reduced indexed = detail::reduce_by_index(c, make_minterm_array(n, b), pos);
      Reduced chosen = reduce(c, make_minterm_array(n, b), pos);
      ASSERT_EQ(minterm_texts(indexed.b), minterm_texts(plain.b));
      ASSERT_EQ(indexed.pos, plain.pos);
      ASSERT_EQ(minterm_texts(chosen.b), minterm_texts(plain.b));
      ASSERT_EQ(chosen.pos, plain.pos);
      ASSERT_EQ(indexed.b.size(), plain.b.size());
    }
  }
}

}  // namespace
}  // namespace brevot
