// Term arrays: header fields, packed terms and the small helpers every other
// part uses.
#include "model/block.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io/readf.hpp"
#include "support/blocks.hpp"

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
