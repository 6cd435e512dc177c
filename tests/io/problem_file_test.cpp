// Problem files as values: the reader's rules and messages, and a written
// problem reads back the same.
#include <gtest/gtest.h>

#include <sstream>

#include "brevot/brevot.hpp"

namespace brevot {
namespace {

// Tests the stream reader that turns a problem file into a Problem value and the writer that
// prints one back. The first test reads a file with a leading blank line and a 0 line, a
// lower-case x and a trailing note, checks the text the writer produces, then reads that text
// again and compares the cube lists. The second checks that an all-X ON cube stops the reading
// before the malformed line after it. The third checks the kind and exact message lines of each
// failure, and that the path overload throws on a missing file.
TEST(ProblemFile, ReadsWhatItWrites) {
  std::istringstream in("\n0\n4\n3\n0X0X\n110x  note\n0111\n2\n1111\n0011\n");
  const Problem p = read_problem_file(in, "f.dat");
  EXPECT_EQ(p.n, 4u);
  EXPECT_EQ(p.name, "f.dat");
  ASSERT_EQ(p.on.size(), 3u);
  EXPECT_EQ(p.on[1].text(), "110X");
  ASSERT_EQ(p.dc.size(), 2u);
  std::ostringstream out;
  write_problem_file(out, p);
  // The written form starts at the number of variables, has the x in upper case and leaves out the
  // note, so a reread must give equal ON and DC lists.
  EXPECT_EQ(out.str(), "4\n3\n0X0X\n110X\n0111\n2\n1111\n0011\n");
  std::istringstream again(out.str());
  const Problem q = read_problem_file(again, "g.dat");
  EXPECT_EQ(q.on, p.on);
  EXPECT_EQ(q.dc, p.dc);
}

TEST(ProblemFile, AnAllXOnCubeEndsTheReading) {
  std::istringstream in("2\n2\n01\nXX\nnot a count\n");
  const Problem p = read_problem_file(in, "f.dat");
  EXPECT_EQ(p.on.size(), 2u);
  EXPECT_TRUE(p.dc.empty());
}

TEST(ProblemFile, ErrorsCarryTheDialoguesLines) {
  struct Case {
    std::string text;
    Error::Kind kind;
    std::string lines;
  };
  const Case cases[] = {
      {"4\n1\n01a1\n0\n", Error::Kind::input,
       "Error in input file f.dat, line 3: character 3 of the cube is not 0, 1, X or x.\nProgram "
       "terminated.\n"},
      {"300\n", Error::Kind::limit,
       "No. of variables exceeded maximum limit of 255 in input file.\nProgram terminated.\n"},
      {"4\n1\n0101\n", Error::Kind::input,
       "Error in input file f.dat, line 3: the file ends before the DC count.\nProgram terminated.\n"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    try {
      read_problem_file(in, "f.dat");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.lines(), c.lines);
    }
  }
  // A missing file throws Error here rather than ending the test run.
  EXPECT_THROW(read_problem_file("/nonexistent/f.dat"), Error);
}

}  // namespace
}  // namespace brevot
