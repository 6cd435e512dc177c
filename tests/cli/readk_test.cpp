// Console reading rules and keyboard entry of a cube list.

#include "cli/readk.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brevot {
namespace {

// A keyboard over fixed text.
struct Typed {
  explicit Typed(const std::string& text) : buffer(text), file(fmemopen(buffer.data(), buffer.size(), "r")) {}
  ~Typed() { std::fclose(file); }
  // What is left unread.
  std::string rest() {
    std::string s;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) s.push_back(static_cast<char>(c));
    return s;
  }
  std::string buffer;
  std::FILE* file;
};

TEST(Keyboard, NumberReadsLikeScanf) {
  struct Case {
    const char* typed;
    Input result;
    long long value;
    const char* rest;
  } cases[] = {
      {"42\n", Input::ok, 42, "\n"},
      {"\n\n  \t 7 more\n", Input::ok, 7, " more\n"},
      {"3.5\n", Input::ok, 3, ".5\n"},
      {"+8\n", Input::ok, 8, "\n"},
      {"-12x\n", Input::ok, -12, "x\n"},
      {"4294967299\n", Input::ok, 4294967299LL, "\n"},  // no wrap to 3
      {"-99999999999999999999\n", Input::ok, -Keyboard::kSaturation, "\n"},
      {"abc\n", Input::invalid, 0, "abc\n"},
      {"-\n", Input::invalid, 0, "\n"},
      {"", Input::end, 0, ""},
      {" \n\n", Input::end, 0, ""},
      {"15", Input::ok, 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Typed t(c.typed);
    Keyboard kb(t.file);
    long long v = 0;
    EXPECT_EQ(kb.number(v), c.result);
    if (c.result == Input::ok) {
      EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(t.rest(), c.rest);
  }
}

TEST(Keyboard, WordsLinesAndAnswers) {
  Typed t("  01x  1X0\nrest of line\r\n\nname with blanks\nlast\r");
  Keyboard kb(t.file);
  std::string s;
  ASSERT_EQ(kb.word(s), Input::ok);
  EXPECT_EQ(s, "01x");
  ASSERT_EQ(kb.word(s), Input::ok);
  EXPECT_EQ(s, "1X0");
  EXPECT_TRUE(kb.discard_line());  // only the line end after 1X0
  ASSERT_EQ(kb.line(s), Input::ok);
  EXPECT_EQ(s, "rest of line");
  ASSERT_EQ(kb.line(s), Input::ok);
  EXPECT_EQ(s, "");
  char c = 0;
  ASSERT_EQ(kb.next_nonblank(c), Input::ok);
  EXPECT_EQ(c, 'n');
  EXPECT_TRUE(kb.discard_line());
  ASSERT_EQ(kb.line(s), Input::ok);  // a last line without its line end
  EXPECT_EQ(s, "last\r");
  EXPECT_EQ(kb.line(s), Input::end);
  EXPECT_EQ(kb.word(s), Input::end);
  EXPECT_EQ(kb.next_nonblank(c), Input::end);
  EXPECT_FALSE(kb.discard_line());
}

// readk runs in a directory of its own; the beep shows in the output as
// "<beep>" so that its place among the prompts and messages can be seen.
class Readk : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevot-readk-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void beep() { std::fputs("<beep>", stdout); }
  static std::string in_dat() {
    std::ifstream in("in.dat");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs readk(ondc, n) on `typed`, adding to `text_`; returns what it
  // printed.
  std::string entry(const std::string& typed, int ondc, unsigned n, bool expect_done = true) {
    Typed t(typed);
    Keyboard kb(t.file, beep);
    ::testing::internal::CaptureStdout();
    const bool done = readk(kb, ondc, n, text_);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(done, expect_done);
    return out;
  }

  std::filesystem::path old_, dir_;
  std::string text_;
};

TEST_F(Readk, RefusesBadCubesAndCountsThenWritesTheList) {
  const std::string out = entry("x\n-2\n2\n01 0101 012 x1X\n110\n", 0, 3);
  EXPECT_EQ(out,
            "Enter number of cubes -> <beep>"
            "Enter number of cubes -> <beep>"
            "Enter number of cubes -> "
            "Enter cube number 1 -> <beep>Invalid number of variables !\n"
            "Enter cube number 1 -> <beep>Invalid number of variables !\n"
            "Enter cube number 1 -> <beep>Invalid character(s) in input !\n"
            "Enter cube number 1 -> "
            "Enter cube number 2 -> ");
  EXPECT_EQ(text_, "3\n2\nx1X\n110\n");
  // The DC list lands after the ON list; a count of 0 asks for no cube.
  EXPECT_EQ(entry("0\n", 1, 3), "Enter number of cubes -> ");
  EXPECT_EQ(text_, "3\n2\nx1X\n110\n0\n");
  // A new ON list starts a new text. Nothing is written to in.dat.
  entry("1\n1\n", 0, 1);
  EXPECT_EQ(text_, "1\n1\n1\n");
  EXPECT_FALSE(std::filesystem::exists("in.dat"));
}

TEST_F(Readk, EndOfInputStopsTheEntry) {
  EXPECT_EQ(entry("", 0, 2, false), "Enter number of cubes -> ");
  EXPECT_EQ(text_, "2\n");
  EXPECT_EQ(entry("3\n01\n", 0, 2, false),
            "Enter number of cubes -> Enter cube number 1 -> Enter cube number 2 -> ");
  EXPECT_EQ(text_, "2\n3\n01\n");
}

// in.dat is replaced whole by a rename: a symbolic link is replaced, its
// target kept; a new file gets the permissions the umask allows; no
// temporary file stays behind.
TEST_F(Readk, InDatIsReplacedWholeByARename) {
  { std::ofstream("target") << "the user's own problem\n"; }
  std::filesystem::create_symlink("target", "in.dat");
  const mode_t old_mask = umask(022);
  replace_in_dat("1\n1\n1\n0\n");
  umask(old_mask);
  EXPECT_FALSE(std::filesystem::is_symlink("in.dat"));
  EXPECT_EQ(in_dat(), "1\n1\n1\n0\n");
  std::ifstream target("target");
  std::string kept;
  std::getline(target, kept);
  EXPECT_EQ(kept, "the user's own problem");
  struct stat st {};
  ASSERT_EQ(stat("in.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace brevot
