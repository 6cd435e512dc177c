// \brief The PLA reader and writer: one small PLA per rule of the format, the
// messages of malformed and hostile files, random PLAs of every type against
// a direct reading, and written PLAs read back.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"
#include "support/temp_dir.hpp"

namespace brevot {
namespace {

// Every minterm of `cubes`, written as the cubes are (variable n - 1 first).
std::set<std::string> minterms(const std::vector<Cube>& cubes) {
  std::set<std::string> out;
  for (const Cube& c : cubes) {
    std::vector<std::string> partial{""};
    for (const char ch : c.text()) {
      std::vector<std::string> next;
      for (const std::string& p : partial) {
        if (ch != '1') next.push_back(p + '0');
        if (ch != '0') next.push_back(p + '1');
      }
      partial.swap(next);
    }
    out.insert(partial.begin(), partial.end());
  }
  return out;
}

std::vector<std::string> texts(const std::vector<Cube>& cubes) {
  std::vector<std::string> out;
  for (const Cube& c : cubes) out.push_back(c.text());
  return out;
}

Pla read(const std::string& text) {
  std::istringstream in(text);
  return read_pla(in, "t.pla");
}

// ON (less DC) and DC minterms of output k as the heuristics get them.
struct Sets {
  std::set<std::string> on, dc;
  bool operator==(const Sets&) const = default;
};
Sets sets_of(const Pla& pla, unsigned k) {
  const Problem p = pla.problem(k);
  return {minterms(p.on), minterms(p.dc)};
}

TEST(PlaReader, CubesKeepTheInputPartAndItsOrder) {
  const Pla pla =
      read("# comment\n.i 3\n.o 2\n.ilb a b c\n.ob f g\n.p 3\n1-0 1~\n011 01  # trailing\r\n0-1 -1\n.e\n");
  EXPECT_EQ(pla.inputs, 3u);
  EXPECT_EQ(pla.outputs, 2u);
  EXPECT_EQ(pla.input_names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(pla.output_names, (std::vector<std::string>{"f", "g"}));
  EXPECT_TRUE(pla.warnings.empty());
  EXPECT_EQ(pla.on.text(), "1-0 10\n011 01\n0-1 01\n");
  EXPECT_EQ(pla.dc.text(), "0-1 10\n");
  EXPECT_TRUE(pla.off.empty());
  const Problem f = pla.problem(0), g = pla.problem(1);
  EXPECT_EQ(f.n, 3u);
  EXPECT_EQ(texts(f.on), (std::vector<std::string>{"1X0"}));
  EXPECT_EQ(texts(f.dc), (std::vector<std::string>{"0X1"}));
  EXPECT_EQ(texts(g.on), (std::vector<std::string>{"011", "0X1"}));
  EXPECT_TRUE(g.dc.empty());
  EXPECT_EQ(g.name, "t.pla output 1");
}

struct Rule {
  const char* what;
  const char* text;
  std::vector<Sets> outputs;
};

// One small PLA per rule of the format: the ON and DC minterms of each output.
TEST(PlaReader, EachRuleOfTheFormat) {
  const std::vector<Rule> cases = {
      {"no .type is fd; ON and DC overlapping is DC",
       ".i 3\n.o 1\n1-- 1\n11- -\n",
       {{{"100", "101"}, {"110", "111"}}}},
      {"f ignores - and 0", ".i 2\n.o 1\n.type f\n1- 1\n11 -\n00 0\n", {{{"10", "11"}, {}}}},
      {"fr: DC is what ON and OFF leave",
       ".i 2\n.o 1\n.type fr\n11 1\n00 0\n1- -\n",
       {{{"11"}, {"01", "10"}}}},
      {"fdr", ".i 2\n.o 1\n.type fdr\n1- 1\n11 -\n00 0\n", {{{"10"}, {"11", "01"}}}},
      {"r: ON is what OFF leaves", ".i 2\n.o 1\n.type r\n00 0\n11 1\n1- -\n", {{{"01", "10", "11"}, {}}}},
      {"dr: ON is what neither OFF nor DC holds",
       ".i 2\n.o 1\n.type dr\n00 0\n01 -\n",
       {{{"10", "11"}, {"01"}}}},
      {"row without a blank, .end ends the PLA", ".i 2\n.o 1\n011\n.end\n101\n", {{{"01"}, {}}}},
      {"no rows, no .e", ".i 2\n.o 1\n.p 0\n", {{{}, {}}}},
      {"a title line, | between the parts", "title\n.i 2\n.o 1\n01|1\n1-|-\n", {{{"01"}, {"10", "11"}}}},
      {"~ and 0 are nothing in fd", ".i 2\n.o 1\n11 ~\n10 0\n01 1\n", {{{"01"}, {}}}},
      {"2, 4 and 3 are -, 1 and ~ in both planes",
       ".i 3\n.o 2\n.type fd\n42- 43\n0-0 24\n",
       {{{"100", "101", "110", "111"}, {"000", "010"}}, {{"000", "010"}, {}}}},
      {"an input ~ or 3: the row holds nothing", ".i 2\n.o 1\n1~ 1\n3- 1\n01 1\n", {{{"01"}, {}}}},
      {"white space anywhere, rows over lines, comments between",
       ".i 4\n.o 2\n1 0\n# a comment inside the row\n\n 1-  1\n0\n  0 0 0 0 \t 10\n",
       {{{"1010", "1011", "0000"}, {}}, {{}, {}}}},
      {"an input part over two lines", ".i 6\n.o 1\n111\n111 1\n000\n000 0\n", {{{"111111"}, {}}}},
      {"a byte order mark", "\xEF\xBB\xBF.i 1\n.o 1\n1 1\n", {{{"1"}, {}}}},
      {"phase 0: the complement is minimised",
       ".i 2\n.o 2\n.phase 10\n11 11\n",
       {{{"11"}, {}}, {{"00", "01", "10"}, {}}}},
      {"phase 0 keeps don't cares", ".i 2\n.o 1\n.phase 0\n11 1\n0- -\n", {{{"10"}, {"00", "01"}}}},
      {"phase 0 with an OFF-set", ".i 2\n.o 1\n.type fr\n.phase 0\n11 1\n00 0\n", {{{"00"}, {"01", "10"}}}},
  };
  for (const Rule& c : cases) {
    const Pla pla = read(c.text);
    ASSERT_EQ(pla.outputs, c.outputs.size()) << c.what;
    for (unsigned k = 0; k < pla.outputs; ++k) {
      const Sets got = sets_of(pla, k);
      EXPECT_EQ(got.on, c.outputs[k].on) << c.what << ", output " << k;
      EXPECT_EQ(got.dc, c.outputs[k].dc) << c.what << ", output " << k;
    }
  }
}

TEST(PlaReader, WarningsAreDataAndNamesAreFilledIn) {
  const Pla pla = read(".i 3\n.o 2\n.ilb a b\n.ob f g h\n.p 5\n1-0 11\n.e\n");
  EXPECT_EQ(pla.input_names, (std::vector<std::string>{"a", "b", "x0"}));
  EXPECT_EQ(pla.output_names, (std::vector<std::string>{"f", "g"}));
  EXPECT_EQ(pla.warnings, (std::vector<std::string>{"t.pla, line 3: .ilb names 2 inputs, .i says 3",
                                                    "t.pla, line 4: .ob names 3 outputs, .o says 2",
                                                    "t.pla, line 5: .p says 5 rows, the PLA has 1"}));
  EXPECT_EQ(sets_of(pla, 1).on, (std::set<std::string>{"100", "110"}));
}

TEST(PlaReader, MalformedFilesNameFileAndLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".i 3\n.o 1\n10 1\n", "line 3: the input part has 2 characters, .i says 3 at the end of the file"},
      {".i 3\n.o 1\n101 11\n", "line 3: the output part has 2 characters, .o says 1"},
      {".i 3\n.o 1\n10111\n", "line 3: the row has 5 characters, .i and .o say 4"},
      {".i 3\n.o 1\n10 1\n.e\n",
       "line 3: the input part has 2 characters, .i says 3 before the keyword on line 4"},
      {".i 3\n.o 1\n10 1\n011 1\n",
       "line 3: the row from line 3 to line 4 has 7 characters, .i and .o say 4 (a row may go on over lines, "
       "but "
       "ends with one)"},
      {".i 3\n.o 1\n1a0 1\n", "line 3: input 2 is 'a', not 0, 1 or -"},
      {".i 3\n.o 1\n100 x\n", "line 3: output 1 is 'x', not 0, 1, - or ~"},
      {".i 3\n.o 1\n1\x1b"
       "0 1\n",
       "line 3: input 2 is '\\x1b', not 0, 1 or -"},
      {".o 1\n100 1\n", "line 2: a row before .i"},
      {".i 3\n\n100 1\n", "line 3: a row before .o"},
      {".o 1\n.e\n", "line 2: .i is missing"},
      {".i 2\n", "line 1: .o is missing"},
      {".i 3\n.o 1\n.i 4\n", "line 3: .i 4 disagrees with .i 3 on line 1"},
      {".i 3\n.o 1\n.o 2\n", "line 3: .o 2 disagrees with .o 1 on line 2"},
      {".mv 4 2 3 2\n", "line 1: .mv: multiple-valued PLAs are not supported"},
      {".i 2\n.o 1\n.kiss\n", "line 3: .kiss: multiple-valued PLAs are not supported"},
      {".i 2\n.o 1\n.symbolic a b ;\n", "line 3: .symbolic: multiple-valued PLAs are not supported"},
      {".i 2\n.o 1\n.\x1b]0;PWNED\a\x1b[2J\n", "line 3: unsupported keyword .\\x1b]0;PWNED\\x07\\x1b[2J"},
      {".i 2\n.o 1\n.ilb a \x1b[2J\n", "line 3: .ilb name 2 holds a control character: \\x1b[2J"},
      {".i 2\n.o 1\n.type fx\n", "line 3: .type must be f, r, fd, fr, dr or fdr"},
      {".i 2\n.o 1\n11 1\n.type fr\n", "line 4: .type after the first row"},
      {".i 2\n.o 2\n.phase 012\n", "line 3: .phase needs one 0 or 1 per output"},
      {".i 2\n.o 2\n.phase 0\n", "line 3: .phase has 1 characters, .o says 2"},
      {".i 2\n.o 2\n.type fr\n1- 10\n-- ~~\n11 01\n",
       "line 4: output 1 of this row is ON where the row on line 6 makes it OFF"},
      {".i 2\n.o 2\n.type fdr\n1- 1~\n-1 01\n",
       "line 4: output 1 of this row is ON where the row on line 5 makes it OFF"},
      {".i x\n", "line 1: .i needs a number, not \"x\""},
      {".i 0\n", "line 1: .i must be at least 1"},
      {".i 99999999999999999999999\n", "line 1: .i needs a number, not \"99999999999999999999999\""},
      {".i\n", "line 1: .i needs one number"},
  };
  for (const auto& [text, message] : cases) {
    try {
      const Pla pla = read(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::input) << text;
      EXPECT_EQ(std::string(e.what()), "t.pla, " + message) << text;
      EXPECT_EQ(e.lines(), "t.pla, " + message + "\n") << text;
    }
  }
}

// A stream of `head`, then `count` copies of `fill`, then `tail`, made as it
// is read: hostile inputs without holding them in memory.
class Generated : public std::streambuf {
 public:
  Generated(std::string head, char fill, std::uint64_t count, std::string tail)
      : head_(std::move(head)), tail_(std::move(tail)), block_(1 << 16, fill), left_(count) {
    setg(head_.data(), head_.data(), head_.data() + head_.size());
  }

 protected:
  int_type underflow() override {
    if (left_ > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, block_.size()));
      left_ -= n;
      setg(block_.data(), block_.data(), block_.data() + n);
    } else if (!tail_done_) {
      tail_done_ = true;
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    return gptr() == egptr() ? underflow() : traits_type::to_int_type(*gptr());
  }

 private:
  std::string head_, tail_, block_;
  std::uint64_t left_;
  bool tail_done_ = false;
};

// Hostile inputs: one clear message each, in bounded memory (the rows are
// never held whole) and time.
TEST(PlaReader, BoundsGiveOneMessageEach) {
  struct Case {
    std::string head;
    char fill;
    std::uint64_t count;
    std::string tail, message;
  };
  const std::vector<Case> cases = {
      {".i 1000000\n.o 1\n", '1', 0, "", "line 1: .i 1000000 is more than the 4096 inputs a PLA may have"},
      {".i 4\n.o 1000000\n", '1', 0, "", "line 2: .o 1000000 is more than the 4096 outputs a PLA may have"},
      {".i 100000\n.o 100000\n", '1', 0, "1 1\n",
       "line 1: .i 100000 is more than the 4096 inputs a PLA may have"},
      {".i 4\n.o 1\n", '1', 100000000, "\n", "line 3: the row has 100000000 characters, .i and .o say 5"},
      {".i 4\n.o 1\n", '-', 100000000, " 1\n", "line 3: the input part has 100000000 characters, .i says 4"},
      {".i 4\n.o 1\n# ", 'x', 10000000, "\n" + std::string("0000 1\n") + "00\n",
       "line 5: the row has 2 characters, .i and .o say 5 at the end of the file"},
      {".i 4\n.o 1\n.ilb ", 'a', 2000000, "\n", "line 3: the line is longer than 1048576 bytes"},
      {".i 4\n.o 1\n0000 1\n00", '\0', 1, "00 1\n", "line 4: a NUL byte: this is not a text file"},
      {std::string("# \0", 3), '\0', 0, "", "line 1: a NUL byte: this is not a text file"},
  };
  for (const Case& c : cases) {
    Generated buffer(c.head, c.fill, c.count, c.tail);
    std::istream in(&buffer);
    try {
      const Pla pla = read_pla(in, "t.pla");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "t.pla, " + c.message);
    }
  }
}

// Sets found by complement are bounded: the complement of x0 x1 + x2 x3 + ...
// over 2m inputs needs 2^m cubes, so 17 pairs are refused with one message on
// the keyword's line, and 10 pairs are read. The writer's OFF-set likewise.
TEST(PlaReader, SetsFoundByComplementAreBounded) {
  struct Case {
    std::string keyword;
    char value;     // the pairs' output
    bool universe;  // a row of ON everywhere before the pairs
    std::string set;
  };
  const auto pairs = [](unsigned m, const Case& c) {
    std::string text = ".i " + std::to_string(2 * m) + "\n.o 1\n" + c.keyword + "\n";
    if (c.universe) text += std::string(2 * m, '-') + " 1\n";
    for (unsigned i = 0; i < m; ++i) {
      std::string row(2 * m, '-');
      row[2 * i] = row[2 * i + 1] = '1';
      text += row + " " + c.value + "\n";
    }
    return text;
  };
  const std::vector<Case> cases = {
      {".phase 0", '1', false, "the OFF-set .phase 0 asks for"},
      // ON less the pairs' don't cares becomes the OFF-set.
      {".phase 0", '-', true, "the OFF-set .phase 0 asks for"},
      {".type fr", '1', false, "the don't cares of .type fr"},
      {".type r", '0', false, "the ON-set of .type r"},
      {".type dr", '0', false, "the ON-set of .type dr"},
  };
  for (const Case& c : cases) {
    EXPECT_NO_THROW(read(pairs(10, c))) << c.keyword;
    try {
      read(pairs(17, c));
      ADD_FAILURE() << "accepted: " << c.keyword;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "t.pla, line 3: " + c.set +
                    ", found by complement, would take more than 100000 cubes: too many "
                    "to hold");
    }
  }
  const Pla pla = read(pairs(17, {"", '1', false, ""}));
  std::ostringstream out;
  EXPECT_NO_THROW(write_pla(out, pla, pla.on, PlaType::fd));
  try {
    write_pla(out, pla, pla.on, PlaType::fr);
    ADD_FAILURE() << "wrote the OFF-set";
  } catch (const Error& e) {
    EXPECT_NE(
        std::string(e.what()).find("the OFF-set of t.pla, found by complement, would take more than 100000 "
                                   "cubes: too many to write"),
        std::string::npos)
        << e.what();
  }
}

TEST(PlaReader, PathsNameTheFileAndTheReason) {
  testing::TempDir dir;
  dir.write("a.pla", ".i 1\n.o 1\n1 1\n");
  EXPECT_EQ(read_pla((dir.path / "a.pla").string()).on.text(), "1 1\n");
  for (const std::string& path : {(dir.path / "missing.pla").string(), dir.path.string()}) {
    try {
      const Pla pla = read_pla(path);
      ADD_FAILURE() << "read " << path;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::file);
      EXPECT_EQ(std::string(e.what()).rfind("cannot open " + path + ": ", 0), 0u) << e.what();
    }
  }
}

// Random PLAs of every type, with synonyms and rows over lines: the reader's
// ON and DC sets equal those found by evaluating each minterm against the
// rows directly.
TEST(PlaReader, RandomPlasMatchDirectEvaluation) {
  std::mt19937 rng(12345);
  const char* types[] = {"f", "r", "fd", "fr", "dr", "fdr"};
  for (int round = 0; round < 300; ++round) {
    const unsigned n = 1 + rng() % 7;
    const std::string type = types[rng() % 6];
    const bool has_f = type.find('f') != std::string::npos;
    const bool has_d = type.find('d') != std::string::npos;
    const bool has_r = type.find('r') != std::string::npos;
    const unsigned rows = rng() % (round % 3 == 0 ? 150 : 12);
    std::string text = ".i " + std::to_string(n) + "\n.o 1\n.type " + type + "\n";
    std::vector<std::pair<std::string, char>> list;
    for (unsigned r = 0; r < rows; ++r) {
      std::string cube;
      for (unsigned p = 0; p < n; ++p) cube += "01--"[rng() % 4];
      char value = "10-~"[rng() % 4];
      // ON and OFF may not overlap: with both, a row is ON only where no OFF row lies.
      list.emplace_back(cube, value);
      std::string written = cube;
      for (char& c : written)
        if (c == '-' && rng() % 3 == 0) c = '2';
      const char shown = value == '-' && rng() % 2 ? '2' : value == '1' && rng() % 2 ? '4' : value;
      text += rng() % 4 == 0 ? written.substr(0, n / 2) + "\n" + written.substr(n / 2) : written;
      text += std::string(" ") + shown + "\n";
    }
    if (has_f && has_r) {
      // Drop ON rows that meet an OFF row, in the text as in the list.
      std::vector<std::pair<std::string, char>> kept;
      text = ".i " + std::to_string(n) + "\n.o 1\n.type " + type + "\n";
      for (const auto& [cube, value] : list) {
        bool clash = false;
        for (const auto& [other, v] : list) {
          if (value != '1' || v != '0') continue;
          bool meet = true;
          for (unsigned p = 0; p < n; ++p)
            meet = meet && (cube[p] == '-' || other[p] == '-' || cube[p] == other[p]);
          clash = clash || meet;
        }
        if (clash) continue;
        kept.emplace_back(cube, value);
        text += cube + " " + value + "\n";
      }
      list.swap(kept);
    }
    std::set<std::string> on, dc;
    for (unsigned m = 0; m < (1u << n); ++m) {
      std::string minterm;
      for (unsigned p = 0; p < n; ++p) minterm += (m >> (n - 1 - p)) & 1 ? '1' : '0';
      bool is_on = false, is_dc = false, is_off = false;
      for (const auto& [cube, value] : list) {
        bool inside = true;
        for (unsigned p = 0; p < n; ++p) inside = inside && (cube[p] == '-' || cube[p] == minterm[p]);
        if (!inside) continue;
        is_on = is_on || (value == '1' && has_f);
        is_dc = is_dc || (value == '-' && has_d);
        is_off = is_off || (value == '0' && has_r);
      }
      if (has_r && !has_f) is_on = !is_off && !is_dc;
      const bool unspecified = has_r && !is_on && !is_dc && !is_off;
      if (is_dc || unspecified) {
        dc.insert(minterm);
      } else if (is_on) {
        on.insert(minterm);
      }
    }
    const Pla pla = read(text);
    const Problem p = pla.problem(0);
    EXPECT_EQ(minterms(p.on), on) << text;
    EXPECT_EQ(minterms(p.dc), dc) << text;
    // The problem's pieces of ON never overlap DC.
    for (const Cube& a : p.on)
      for (const Cube& b : p.dc) EXPECT_FALSE(a.intersects(b)) << text;
  }
}

// Outputs past the limits are read quickly and refused by minimise: a wide
// fr PLA whose don't cares are nearly everything, an ON cube over the limit
// that meets the DC set, too many inputs. Rows are not minterms: a one-minterm
// function repeated 65,536 times is within them.
TEST(PlaReader, ProblemsOfOutputsPastAndWithinTheLimits) {
  const std::string wide_fr =
      ".i 200\n.o 1\n.type fr\n" + std::string(200, '1') + " 1\n" + std::string(200, '0') + " 0\n";
  const std::string big_on = ".i 20\n.o 1\n1" + std::string(19, '-') + " 1\n" + std::string(20, '1') + " -\n";
  const std::string too_many_inputs = ".i 300\n.o 1\n.type fr\n" + std::string(300, '1') + " 1\n";
  for (const std::string& text : {wide_fr, big_on, too_many_inputs}) {
    const Pla pla = read(text);
    try {
      minimise(pla.problem(0), Algorithm::a);
      ADD_FAILURE() << "minimised: " << text.substr(0, 12);
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::limit) << text.substr(0, 12);
    }
  }
  std::string repeated = ".i 2\n.o 1\n";
  for (int i = 0; i < 65536; ++i) repeated += "11 1\n";
  const Result r = minimise(read(repeated).problem(0), Algorithm::a);
  EXPECT_EQ(texts(r.cover.cubes), (std::vector<std::string>{"11"}));
}

TEST(PlaCover, RowsRoundTripAsText) {
  PlaCover cover(3, 2);
  cover.add("1-0 10");
  cover.add(" 0 1 1 | 0 1 ");
  cover.add("24- 11");
  EXPECT_EQ(cover.size(), 3u);
  EXPECT_EQ(cover.literals(), 6u);
  EXPECT_EQ(cover.row(1), "011 01");
  EXPECT_EQ(cover.text(), "1-0 10\n011 01\n-1- 11\n");
  EXPECT_EQ(texts(cover.output(1).cubes), (std::vector<std::string>{"011", "X1X"}));
  EXPECT_EQ(cover.select_outputs({1}).text(), "011 1\n-1- 1\n");
  for (const char* bad : {"10 10", "1x0 10", "100 1-"}) EXPECT_THROW(cover.add(bad), Error) << bad;
  PlaCover copy = cover;
  EXPECT_EQ(copy, cover);
  copy.add("111 11");
  EXPECT_NE(copy.size(), cover.size());
}

TEST(PlaWriter, SharedInputPartsAreOneRowWithNames) {
  Pla header;
  header.inputs = 3;
  header.outputs = 2;
  header.input_names = {"a", "b", "c"};
  header.output_names = {"f", "g"};
  const std::vector<Cover> covers = {{3, {Cube("1X0"), Cube("011")}}, {3, {Cube("011"), Cube("XX1")}}};
  std::ostringstream out;
  write_pla(out, header, covers);
  EXPECT_EQ(out.str(), ".i 3\n.o 2\n.ilb a b c\n.ob f g\n.type f\n.p 3\n1-0 10\n011 11\n--1 01\n.e\n");
  EXPECT_EQ(join_outputs(3, covers).text(), "1-0 10\n011 11\n--1 01\n");
  EXPECT_THROW(join_outputs(4, covers), Error);
  // What is written reads back as the same covers.
  std::istringstream in(out.str());
  const Pla back = read_pla(in, "back.pla");
  EXPECT_EQ(minterms(back.problem(0).on), minterms(covers[0].cubes));
  EXPECT_EQ(minterms(back.problem(1).on), minterms(covers[1].cubes));
}

// Every written type reads back as a function the cover realises: ON the
// cover (less the don't cares written with it), DC the PLA's don't cares
// (fd), or what ON and OFF leave (fr), or both (fdr). The phase is noted.
TEST(PlaWriter, EveryTypeReadsBackAsAFunctionTheCoverRealises) {
  // Output 1 has phase 0: its ON-set is 00-, its DC-set -1-.
  const Pla pla = read(".i 3\n.o 2\n.ob f g\n.phase 10\n1-- 11\n-1- 1-\n000 -0\n");
  PlaCover cover(3, 2);
  cover.add("1-- 10");
  cover.add("-1- 10");
  cover.add("0-- 01");
  const std::vector<std::pair<PlaType, std::string>> types = {
      {PlaType::f, "f"}, {PlaType::fd, "fd"}, {PlaType::fr, "fr"}, {PlaType::fdr, "fdr"}};
  for (const auto& [type, word] : types) {
    std::ostringstream out;
    write_pla(out, pla, cover, type);
    EXPECT_NE(out.str().find(".ob f g\n#.phase 10\n.type " + word + "\n"), std::string::npos) << out.str();
    const Pla back = read(out.str());
    for (unsigned k = 0; k < 2; ++k) {
      const std::set<std::string> covered = minterms(cover.output(k).cubes);
      const std::set<std::string> dc = minterms(pla.dc.output(k).cubes);
      std::set<std::string> specified = sets_of(pla, k).on;
      specified.insert(dc.begin(), dc.end());
      Sets expected;
      for (const std::string& m : covered)
        if (type == PlaType::f || type == PlaType::fr || !dc.count(m)) expected.on.insert(m);
      if (type == PlaType::fd || type == PlaType::fdr) expected.dc = dc;
      if (type == PlaType::fr || type == PlaType::fdr)
        for (const std::string& m : specified)
          if (!expected.on.count(m)) expected.dc.insert(m);
      EXPECT_EQ(sets_of(back, k), expected) << word << " output " << k << "\n" << out.str();
    }
  }
}

// Verification at cube level: the first output where cover and function part,
// and a cube where they do.
TEST(PlaCheck, VerifyNamesTheFirstOutputAndACube) {
  // f: ON 1-0, DC 11-; g: ON 0-1.
  const Pla pla = read(".i 3\n.o 2\n.ob f g\n1-0 10\n11- --\n0-1 01\n");
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool ok;
    unsigned output;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"exact", {"1-0 10", "0-1 01"}, true, 0, ""},
      {"using don't cares",
       {"1-- 10", "0-1 01", "110 01"},
       false,
       0,
       "the cover's minterms in 101 are outside ON + DC"},
      {"don't cares used", {"1-- 10", "0-1 01"}, false, 0, "the cover's minterms in 101 are outside ON + DC"},
      {"a don't care in g", {"1-0 10", "0-1 01", "11- 01"}, true, 0, ""},
      {"ON of g not covered", {"1-0 10", "011 01"}, false, 1, "the ON-set's minterms in 001 are not covered"},
      {"ON less DC is enough", {"100 10", "0-1 01"}, true, 0, ""},
  };
  for (const Case& c : cases) {
    PlaCover cover(3, 2);
    for (const std::string& row : c.rows) cover.add(row);
    const PlaCheck check = verify(pla, cover);
    EXPECT_EQ(check.ok, c.ok) << c.what;
    if (c.ok) continue;
    EXPECT_EQ(check.output, c.output) << c.what;
    EXPECT_EQ(check.fault, c.fault) << c.what;
  }
}

// The piece named for a failed check lies in the faulty cube and meets no cube
// on the other side, even where the cube's sharp by that side has 2^31 cubes:
// ON is x(i) x(i+32) for i < 32, and each row of it misses all the others.
TEST(PlaCheck, FaultPieceOfAFunctionWithAnExponentialSharp) {
  const unsigned half = 32, n = 2 * half;
  std::vector<std::string> rows;
  std::string text = ".i 64\n.o 1\n";
  for (unsigned i = 0; i < half; ++i) {
    std::string row(n, '-');
    row[i] = row[i + half] = '1';
    rows.push_back(row);
    text += row + " 1\n";
  }
  const Pla pla = read(text);
  const auto inside = [](const std::string& piece, const std::string& cube) {
    for (std::size_t j = 0; j < cube.size(); ++j)
      if (cube[j] != '-' && piece[j] != cube[j]) return false;
    return true;
  };
  const auto meets = [](const std::string& piece, const std::string& cube) {
    for (std::size_t j = 0; j < cube.size(); ++j)
      if (cube[j] != '-' && piece[j] != '-' && piece[j] != cube[j]) return false;
    return true;
  };
  // One ON row left out: the piece is in it and meets no row of the cover.
  const std::size_t dropped = 5;
  PlaCover fewer(n, 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i != dropped) fewer.add(rows[i] + " 1");
  PlaCheck check = verify(pla, fewer);
  ASSERT_FALSE(check.ok);
  EXPECT_EQ(check.fault, "the ON-set's minterms in " + check.cube + " are not covered");
  ASSERT_EQ(check.cube.size(), n);
  EXPECT_TRUE(inside(check.cube, rows[dropped])) << check.cube;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == dropped) continue;
    EXPECT_FALSE(meets(check.cube, rows[i])) << check.cube << " meets " << rows[i];
  }
  // A cube outside ON: the piece is in it and meets no ON row.
  PlaCover more = pla.on;
  const std::string extra = "0" + std::string(half - 1, '-') + "0" + std::string(half - 1, '-');
  more.add(extra + " 1");
  check = verify(pla, more);
  ASSERT_FALSE(check.ok);
  EXPECT_EQ(check.fault, "the cover's minterms in " + check.cube + " are outside ON + DC");
  EXPECT_TRUE(inside(check.cube, extra)) << check.cube;
  for (const std::string& row : rows) EXPECT_FALSE(meets(check.cube, row)) << check.cube << " meets " << row;
}

// A wide random PLA written and read back realises itself; one row changed,
// it no longer does, and the comparison names an output that changed.
TEST(PlaCheck, WideRandomPlasRoundTripAndCompare) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const unsigned n = 40 + rng() % 90, m = 1 + rng() % 12;
    std::string text = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
    for (int r = 0; r < 60; ++r) {
      std::string row;
      for (unsigned j = 0; j < n; ++j) row += "01---"[rng() % 5];
      row += ' ';
      for (unsigned k = 0; k < m; ++k) row += "1000-"[rng() % 5];
      text += row + "\n";
    }
    const Pla a = read(text);
    std::ostringstream written;
    write_pla(written, a, a.on, PlaType::fd);
    const Pla b = read(written.str());
    EXPECT_TRUE(compare(a, b).ok) << round;
    EXPECT_TRUE(compare(b, a).ok) << round;
    // A row of ON cubes dropped: some output of `a` loses minterms that its DC does not hold.
    PlaCover fewer(n, m);
    for (std::size_t i = 1; i < a.on.size(); ++i) fewer.add(a.on.row(i));
    const PlaCheck check = verify(a, fewer);
    const std::string dropped = a.on.row(0);
    if (!check.ok) {
      EXPECT_EQ(dropped[n + 1 + check.output], '1') << round;
      EXPECT_EQ(check.fault.find("are not covered"), std::string("the ON-set's minterms in ").size() + n + 1)
          << round;
    }
    // A row feeding every output with no literal covers more than any random ON-set.
    PlaCover more = a.on;
    more.add(std::string(n, '-') + " " + std::string(m, '1'));
    EXPECT_FALSE(verify(a, more).ok) << round;
  }
}

}  // namespace
}  // namespace brevot
