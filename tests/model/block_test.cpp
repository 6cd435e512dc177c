// Term arrays: header fields, packed terms, the membership test and the small
// helpers every other part uses.
#include "model/block.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/readf.hpp"
#include "runtime/memory.hpp"

namespace brevot {
namespace {

TEST(Block, TermWidthFollowsTheNumberOfVariables) {
  struct Case {
    unsigned n;
    std::uint8_t nspm;
  };
  for (const Case& c : {Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{16, 2}, Case{17, 3}, Case{255, 32}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(nspm_for(c.n), c.nspm);
    const Block a = make_minterm_array(c.n, {std::string(c.n, '1')});
    EXPECT_EQ(a.n(), static_cast<std::uint8_t>(c.n));
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(a.nspm(), c.nspm);
    ASSERT_EQ(a.size(), 4u + c.nspm);
    // All n bits set, none above variable n - 1.
    for (unsigned byte = 0; byte < c.nspm; ++byte) {
      const unsigned bits = c.n - byte * 8 >= 8 ? 8 : c.n - byte * 8;
      EXPECT_EQ(a.term(0)[byte], static_cast<std::uint8_t>((1u << bits) - 1)) << "byte " << byte;
    }
  }
}

TEST(Block, PackedTermPutsVariableIInByteIDiv8BitIMod8) {
  // n = 9, variables 0 and 8 set (written variable 8 first).
  const Block a = make_minterm_array(9, {"100000001"});
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[4], 0x01);
  EXPECT_EQ(a[5], 0x01);
  EXPECT_EQ(pack_term("100000001"), (std::vector<std::uint8_t>{0x01, 0x01}));
  EXPECT_EQ(pack_term("0110"), (std::vector<std::uint8_t>{0x06}));
  EXPECT_EQ(term_text(a.term(0), 9), "100000001");
}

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

TEST(Exist, SeesChangesMadeToTheBlock) {
  Block a = make_minterm_array(5, {"00001", "00010"});
  const auto t = pack_term("11111");
  EXPECT_EQ(exist(t.data(), a, 2), 0xFF);
  const auto packed = pack_term("11111");
  std::copy(packed.begin(), packed.end(), a.term(1));
  EXPECT_EQ(exist(t.data(), a, 2), 0);
  a.resize(4 + 3 * a.nspm());
  a.term(2)[0] = 0x03;
  a.set_count(3);
  const auto third = pack_term("00011");
  EXPECT_EQ(exist(third.data(), a, 3), 0);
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

// Random arrays of several widths (one-word and four-word terms, table and
// hash lookups) against a plain scan.
TEST(Exist, AgreesWithALinearScan) {
  std::mt19937 rng(7);
  for (unsigned n : {3u, 9u, 20u, 21u, 40u, 64u, 65u, 130u, 255u}) {
    SCOPED_TRACE(n);
    auto random_term = [&] {
      std::string s(n, '0');
      for (auto& ch : s) ch = (rng() % 2) ? '1' : '0';
      return s;
    };
    std::vector<std::string> terms;
    for (int i = 0; i < 300; ++i) {
      // Some terms stored twice.
      terms.push_back(i > 0 && rng() % 5 == 0 ? terms[rng() % terms.size()] : random_term());
    }
    const Block a = make_minterm_array(n, terms);
    for (int probe = 0; probe < 400; ++probe) {
      const std::string t = probe % 2 ? terms[rng() % terms.size()] : random_term();
      const std::uint32_t m = rng() % (terms.size() + 1);
      bool present = false;
      for (std::uint32_t i = 0; i < m && !present; ++i) present = terms[i] == t;
      const auto packed = pack_term(t);
      ASSERT_EQ(exist(packed.data(), a, m), present ? 0 : 0xFF) << t << " m=" << m;
    }
  }
}

TEST(Ncubes, ReadsBytes1And2LowFirst) {
  const Block s = make_cube_array(2, {"0X", "X1", "11"});
  EXPECT_EQ(ncubes(s), 3);
  Block big(4);
  big[1] = 0x34;
  big[2] = 0x12;
  EXPECT_EQ(ncubes(big), 0x1234);
  EXPECT_EQ(cube_texts(s), (std::vector<std::string>{"0X", "X1", "11"}));
  // Stored with variable 0 first.
  EXPECT_EQ(s.cube(0), "X0");
}

// The driver tells the two kinds of reader result apart by byte 3 alone.
TEST(Block, ReaderResultWithByte3ZeroIsACubeArray) {
  std::istringstream all_x("3\n1\nX1X\n1\nxxx\n");
  ProblemReader fp{all_x, "t.dat"};
  Block a = readf(fp, Block(), 0);
  ASSERT_NE(a.nspm(), 0);
  a = readf(fp, std::move(a), 1);
  ASSERT_EQ(a[3], 0);
  EXPECT_EQ(ncubes(a), 1);
  EXPECT_EQ(cube_texts(a), (std::vector<std::string>{"XXX"}));
  // Every minterm array has at least one byte per term there.
  for (unsigned n = 1; n <= 255; ++n) {
    std::istringstream in(std::to_string(n) + "\n0\n");
    ProblemReader r{in, "t.dat"};
    const Block m = readf(r, Block(), 0);
    ASSERT_EQ(m[3], nspm_for(n)) << n;
    ASSERT_NE(m[3], 0) << n;
  }
}

}  // namespace
}  // namespace brevot
