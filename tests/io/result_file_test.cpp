// The echo of the cube lists and the cover written to screen and file.

#include "io/result_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brevot {
namespace {

class ResultFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevot-result-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    path_ = (dir_ / "out.dat").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string content() const {
    std::ifstream in(path_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The echo of both lists of `problem`, with a "|" between them.
  std::string echo(const std::string& problem) {
    std::istringstream in(problem);
    std::string out;
    fprtin(in, out, 0);
    out += "|";
    fprtin(in, out, 1);
    return out;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(ResultFile, EchoCopiesWordsAndStopsQuietly) {
  struct Case {
    const char* problem;
    const char* echo;
  } cases[] = {
      {"3\n2\n0X1\n110\n1\n1x1\n", "0X1\n110\n|1x1\n"},
      {"3\n0\n0\n", "|"},
      // Text after a cube counts as a word; "110" is then read as the DC count.
      {"3\n2\n0X1 junk\n110\n0\n", "0X1\njunk\n|0\n"},
      {"3\n3\n0X1\n", "0X1\n|"},  // the file ends early
      {"3\nabc\n0X1\n", "|"},     // no count: nothing
      {"3\n-1\n0X1\n", "|"},      // negative count: nothing
      {"", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(echo(c.problem), c.echo);
  }
}

TEST_F(ResultFile, CoverGoesToScreenAndFileOneCubePerLine) {
  const std::vector<std::string> cubes = {"0X1", "11X"};
  TextFile out;
  ASSERT_TRUE(out.open(path_, "a"));
  ::testing::internal::CaptureStdout();
  fprtout(cubes, out);
  fprtout({}, out);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0X1\n11X\n");
  out.close();
  EXPECT_EQ(content(), "0X1\n11X\n");
}

TEST_F(ResultFile, AppendingKeepsEarlierContentAndDirectoriesAreRefused) {
  { std::ofstream(path_) << "earlier\n"; }
  TextFile out;
  ASSERT_TRUE(out.open(path_, "a"));
  out.put("later\n");
  out.close();
  EXPECT_EQ(content(), "earlier\nlater\n");
  EXPECT_FALSE(out.open(dir_.string(), "r"));
  EXPECT_FALSE(out.open((dir_ / "missing" / "x").string(), "a"));
}

}  // namespace
}  // namespace brevot
