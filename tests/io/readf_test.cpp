// The problem file reader: expansion order, duplicates, the all-X short cut,
// the limits and malformed files.
#include "io/readf.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "brevot/io.hpp"
#include "model/block.hpp"
#include "support/blocks.hpp"
#include "support/child_process.hpp"

namespace brevot {
namespace {

using Texts = std::vector<std::string>;

// Holds the results of the two reader passes over one file.
struct Passes {
  Block on;    // the ON array (copy kept after the ON pass)
  Block both;  // the ON+DC array, or the reader's cube array
};

// Runs the ON pass on an empty block, then the DC pass on the ON result, as a caller of readf
// would.
Passes read_problem(const std::string& text) {
  std::istringstream in(text);
  ProblemReader fp{in, "p.dat"};
  Passes p;
  p.on = readf(fp, Block(), 0);
  // A zero byte 3 marks the all-X short cut, and the DC pass is then skipped so both fields hold
  // the same array.
  p.both = p.on[3] == 0 ? p.on : readf(fp, p.on, 1);
  return p;
}

// One file text with its expected n and the minterm texts of each pass, in the order they are
// stored.
struct ReadCase {
  const char* name;
  std::string text;
  unsigned n;
  Texts on;
  Texts both;
};

TEST(Readf, ExpandsCubesIntoDistinctMintermsInOrder) {
  const std::vector<ReadCase> cases = {
      {"base term then a counter over the X variables",
       "4\n1\n1X0X\n0\n",
       4,
       {"1000", "1001", "1100", "1101"},
       {"1000", "1001", "1100", "1101"}},
      {"lower-case x",
       "4\n1\n1x0x\n0\n",
       4,
       {"1000", "1001", "1100", "1101"},
       {"1000", "1001", "1100", "1101"}},
      {"a minterm already listed keeps its first place",
       "3\n2\n0X1\nX01\n0\n",
       3,
       {"001", "011", "101"},
       {"001", "011", "101"}},
      {"DC cube covering ON minterms adds only the new ones",
       "3\n1\n00X\n1\n0XX\n",
       3,
       {"000", "001"},
       {"000", "001", "010", "011"}},
      {"DC list repeating the ON list adds nothing",
       "3\n2\n01X\n110\n2\n01X\n110\n",
       3,
       {"010", "011", "110"},
       {"010", "011", "110"}},
      {"blank lines and lines reading 0 before the number of variables",
       "\n0\n  \n00\n3\n1\n101\n0\n",
       3,
       {"101"},
       {"101"}},
      {"count 0 gives an empty list", "5\n0\n0\n", 5, {}, {}},
      {"ON list empty, DC list not", "2\n0\n1\n1X\n", 2, {}, {"10", "11"}},
      {"up to 10 characters after the cube are ignored",
       "4\n2\n1X0X0123456789\n0000 ;comment\n0\n",
       4,
       {"1000", "1001", "1100", "1101", "0000"},
       {"1000", "1001", "1100", "1101", "0000"}},
      {"CR LF line ends",
       "4\r\n1\r\n1X0X\r\n1\r\n0000\r\n",
       4,
       {"1000", "1001", "1100", "1101"},
       {"1000", "1001", "1100", "1101", "0000"}},
      {"numbers read as by atol", "  +3 variables\n 1 \n111\n0\n", 3, {"111"}, {"111"}},
      {"count lines: blanks and a sign around a number, or nothing (0)",
       "3\n +1\t\n111\n \n",
       3,
       {"111"},
       {"111"}},
      {"empty count lines", "3\n\n\n", 3, {}, {}},
      {"the number of variables within the first 1 MiB",
       std::string(kMaxHeadBytes - 2, '\n') + "3\n0\n0\n",
       3,
       {},
       {}},
      {"255 variables, then the count",
       "255\n1\n1" + std::string(253, '0') + "X\n0\n",
       255,
       {"1" + std::string(254, '0'), "1" + std::string(253, '0') + "1"},
       {"1" + std::string(254, '0'), "1" + std::string(253, '0') + "1"}},
  };
  // Each case first runs in a child process, because a reader that ends the program would
  // otherwise stop every later case.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A reader that wrongly ends the program would end the test run too.
    const testing::ChildResult ended = testing::run_in_child([&] { read_problem(c.text); });
    ASSERT_EQ(ended.status, 0) << ended.out;
    const Passes p = read_problem(c.text);
    // Byte 3 is nonzero here, so none of these files took the all-X short cut.
    ASSERT_NE(p.on[3], 0);
    EXPECT_EQ(p.on.n(), static_cast<std::uint8_t>(c.n));
    EXPECT_EQ(p.on.nspm(), nspm_for(c.n));
    EXPECT_EQ(minterm_texts(p.on), c.on);
    EXPECT_EQ(p.both.n(), static_cast<std::uint8_t>(c.n));
    EXPECT_EQ(p.both.nspm(), nspm_for(c.n));
    EXPECT_EQ(minterm_texts(p.both), c.both);
    // The array may store more terms than its count of distinct minterms, but never fewer.
    EXPECT_GE(p.both.stored_terms(), p.both.count());
  }
}

TEST(Readf, AllXCubeInTheOnListEndsTheReadingAtOnce) {
  // Cubes before it are dropped; the rest of the file is not read (the
  // garbage below would be malformed).
  std::istringstream in("3\n3\n001\nxXx\n010\nnot a count\n");
  ProblemReader fp{in, "p.dat"};
  const Block s = readf(fp, Block(), 0);
  // The result is the 4-byte header plus the single 3-character all-X cube; the cube 001 read
  // before it is gone.
  ASSERT_EQ(s.size(), 4u + 3);
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(ncubes(s), 1);
  EXPECT_EQ(s.cube(0), "XXX");
  EXPECT_EQ(fp.line, 4u);
  std::string next;
  ASSERT_TRUE(fp.next_line(next));
  EXPECT_EQ(next, "010");
}

// In the DC pass an all-X cube gives XXXX when the ON list produced minterms and a row of dashes
// when it did not.
TEST(Readf, AllXCubeInTheDcListMarksWhetherTheOnListGaveMinterms) {
  struct Case {
    const char* name;
    std::string text;
    std::string cube;
  };
  // In the third case the 0 followed by 16 X expands to 65536 minterms, one over the limit, yet
  // the all-X cube after it still short-circuits instead of ending the program.
  const std::vector<Case> cases = {
      {"ON minterms present", "4\n1\n0101\n2\n0000\nXXXX\n", "XXXX"},
      {"ON list empty", "4\n0\n2\n0000\nXXXX\n", "----"},
      {"all-X cube after a cube of too many minterms",
       "17\n0\n2\n0" + std::string(16, 'X') + "\n" + std::string(17, 'X') + "\n", std::string(17, '-')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Passes p = read_problem(c.text);
    ASSERT_EQ(p.both[3], 0);
    ASSERT_EQ(p.both.size(), 4u + c.cube.size());
    EXPECT_EQ(ncubes(p.both), 1);
    EXPECT_EQ(p.both.cube(0), c.cube);
  }
}

TEST(Readf, AllXCubeAfterAnOverflowingCubeStillShortCircuits) {
  // The first cube has 16 X positions, so 65536 minterms, over the limit; the all-X cube on the
  // next line still wins and the ON pass returns the short cut.
  const Passes p = read_problem("17\n2\n" + std::string(16, 'X') + "1\n" + std::string(17, 'x') + "\n0\n");
  ASSERT_EQ(p.on[3], 0);
  EXPECT_EQ(p.on.cube(0), std::string(17, 'X'));
}

// 16 cubes 0X..X, 10X..X, ..., 1..10 hold every minterm of 16 variables but
// 1..1: 32768 + 16384 + ... + 1 = 65535.
std::string all_but_one_cube_list() {
  std::string s = "16\n";
  s += "16\n";
  // Cube k is k ones, a 0, then 15 - k X positions, so it holds 2^(15 - k) minterms; k = 0 gives
  // 32768 and k = 15 gives the single minterm 1..10.
  for (int k = 0; k < 16; ++k) s += std::string(k, '1') + "0" + std::string(15 - k, 'X') + "\n";
  return s;
}

TEST(Readf, AcceptsExactly65535Minterms) {
  // The DC list repeats a cube: nothing new, still 65535.
  const Passes p = read_problem(all_but_one_cube_list() + "1\n" + std::string(15, 'X') + "0\n");
  ASSERT_NE(p.both[3], 0);
  EXPECT_EQ(p.on.count(), 65535);
  EXPECT_EQ(p.both.count(), 65535);
  // The first cube 0X..X expands with its counter starting at zero, so the first minterm is all
  // zeros.
  EXPECT_EQ(term_text(p.on.term(0), 16), std::string(16, '0'));
  // Index 65534 is the last of the 65535 minterms, the one minterm of the last cube.
  EXPECT_EQ(term_text(p.on.term(65534), 16), std::string(15, '1') + "0");
}

// Exact text the child prints to its output before it exits with status 1.
constexpr const char* kTooManyMinterms = "Maximum number of minterms exceeded !\nProgram terminated.\n";
constexpr const char* kTooManyVariables =
    "No. of variables exceeded maximum limit of 255 in input file.\nProgram terminated.\n";

std::string malformed(int line, const std::string& what) {
  return "Error in input file p.dat, line " + std::to_string(line) + ": " + what + ".\nProgram terminated.\n";
}

struct FatalCase {
  const char* name;
  std::string text;
  std::string out;
};

TEST(Readf, EndsTheProgramOnLimitsAndMalformedFiles) {
  // A bare number, a sign and blanks make up at most 6 characters on a count line, and 11
  // characters after a cube is one more than allowed. With kMaxHeadBytes - 1 newlines, the 3 falls
  // on line kMaxHeadBytes, just past the first 1 MiB. A NUL or a byte above 127 in a cube is
  // reported by its 1-based position like any other foreign character.
  const std::vector<FatalCase> cases = {
      {"256 variables", "256\n0\n0\n", kTooManyVariables},
      {"65537 variables (no wrap to 1)", "65537\n1\n1\n0\n", kTooManyVariables},
      {"a number of variables beyond 64 bits", "99999999999999999999999\n0\n0\n", kTooManyVariables},
      {"65536 minterms", all_but_one_cube_list() + "1\n" + std::string(16, '1') + "\n", kTooManyMinterms},
      {"a cube of 16 X positions", "17\n1\n1" + std::string(16, 'X') + "\n0\n", kTooManyMinterms},
      {"a cube of 16 X positions in the DC list", "20\n0\n1\n" + std::string(16, 'X') + "0101\n",
       kTooManyMinterms},
      {"empty file", "", malformed(0, "the file ends before the number of variables")},
      {"only blank lines", "\n\n   \n", malformed(3, "the file ends before the number of variables")},
      {"n = 0 lines, then the end", "0\n0\n", malformed(2, "the file ends before the number of variables")},
      {"negative number of variables", "-3\n0\n0\n", malformed(1, "the number of variables is negative")},
      {"end before the ON count", "3\n", malformed(1, "the file ends before the ON count")},
      {"end before the DC count", "3\n1\n010\n", malformed(3, "the file ends before the DC count")},
      {"end of file before a cube", "3\n2\n001\n",
       malformed(3, "the file ends before cube 2 of the ON list (2 cubes announced)")},
      {"negative count", "3\n-1\n", malformed(2, "the ON count is negative")},
      {"huge count", "3\n0\n70000\n", malformed(3, "the DC count is larger than 65535")},
      {"count not a number", "3\nmany\n", malformed(2, "the ON count is not a number")},
      {"text after the count", "3\n1 x\n", malformed(2, "the ON count is not a number")},
      {"a sign alone", "3\n0\n-\n", malformed(3, "the DC count is not a number")},
      {"a cube where the DC count belongs", "4\n2\n0X0X\n110X\n00X1\n2\n1111\n0011\n",
       malformed(5, "the DC count is not a number")},
      {"a count line of 7 characters", "3\n 00001 \n",
       malformed(2, "the ON count line is longer than 6 characters")},
      {"more than 1 MiB before the number of variables", std::string(kMaxHeadBytes - 1, '\n') + "3\n0\n0\n",
       malformed(static_cast<int>(kMaxHeadBytes),
                 "the number of variables does not come within the first 1048576 bytes")},
      {"a stream larger than the largest problem file", std::string(kMaxProblemFileBytes + 1, '0'),
       "Error in input file p.dat: it is larger than 36044282 bytes, the largest problem file.\n"
       "Program terminated.\n"},
      {"cube line too short", "3\n1\n01\n0\n", malformed(3, "the cube has 2 characters, 3 expected")},
      {"foreign character", "3\n1\n0a1\n0\n", malformed(3, "character 2 of the cube is not 0, 1, X or x")},
      {"dash in a cube", "3\n1\n01-\n0\n", malformed(3, "character 3 of the cube is not 0, 1, X or x")},
      {"11 characters after the cube", "3\n1\n001abcdefghijk\n0\n",
       malformed(3, "more than 10 characters follow the cube")},
      {"a NUL byte in a cube",
       std::string("3\n1\n1\0"
                   "1\n0\n",
                   10),
       malformed(3, "character 2 of the cube is not 0, 1, X or x")},
      {"a byte above 127 in a cube",
       "3\n1\n\xff"
       "01\n0\n",
       malformed(3, "character 1 of the cube is not 0, 1, X or x")},
      {"binary file",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   11),
       malformed(1, "the file ends before the number of variables")},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ChildResult r = testing::run_in_child([&] { read_problem(c.text); });
    // Status 1 together with the exact output tells a reader that ended on purpose apart from a
    // crash.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
  }
}

// A problem value expands exactly as its problem file reads: the same
// arrays in the same order, the same all-X outcome, the same limit
// messages.
TEST(ReadMinterms, ProblemValuesExpandAsTheirFilesRead) {
  // Compares raw bytes, header included, so the all-X marker and the minterm order must match too,
  // not only the minterm sets.
  auto bytes = [](const Block& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  const std::vector<std::string> texts = {
      "3\n2\n0X1\n1x0\n1\n111\n",
      "4\n3\n0X0X\n0X0X\n1XXX\n2\n0000\n1111\n",
      "3\n1\n010\n1\nXXX\n",
      "3\n0\n1\nxXx\n",
      "2\n1\nXX\n0\n",
      "70\n2\n" + std::string(60, '0') + "XXXXXXXXXX\n" + std::string(60, '1') + "X0X0X0X0X0\n0\n",
      "9\n1\n0XXXXXXXX\n1\n0XXXXXXXX\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    // Reads the text through the reader's string_view constructor, while the line below reads the
    // same text as a stream into a Problem value.
    ProblemReader fp(std::string_view(text), "p.dat");
    const Minterms read = read_minterms(fp);
    std::istringstream in(text);
    const Minterms expanded = expand_minterms(read_problem_file(in, "p.dat"));
    EXPECT_EQ(read.all_x, expanded.all_x);
    EXPECT_EQ(read.n, expanded.n);
    EXPECT_EQ(bytes(read.on), bytes(expanded.on));
    EXPECT_EQ(bytes(read.ondc), bytes(expanded.ondc));
  }
  Problem many;
  many.n = 20;
  many.name = "many";
  many.dc.assign(65536, Cube("0000000000000000000X"));
  try {
    expand_minterms(many);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.lines(),
              "Error in input file many, line 3: the DC count is larger than 65535.\nProgram terminated.\n");
  }
  // A single cube with 16 X positions expands to 65536 minterms, one over the limit.
  many.dc.assign(1, Cube("0000XXXXXXXXXXXXXXXX"));
  try {
    expand_minterms(many);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), MessageId::too_many_minterms);
  }
}

}  // namespace
}  // namespace brevot
