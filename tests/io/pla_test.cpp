// \brief The PLA reader and writer: semantics of the types, malformed files
// with their line, and ON/DC sets checked minterm by minterm against a
// direct reading of random PLAs.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"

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

TEST(PlaReader, CubesKeepTheInputPartAndItsOrder) {
  const Pla pla =
      read("# comment\n.i 3\n.o 2\n.ilb a b c\n.ob f g\n.p 3\n1-0 1~\n011 01  # trailing\r\n0-1 -1\n.e\n");
  EXPECT_EQ(pla.inputs, 3u);
  EXPECT_EQ(pla.outputs, 2u);
  EXPECT_EQ(pla.input_names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(pla.output_names, (std::vector<std::string>{"f", "g"}));
  ASSERT_EQ(pla.functions.size(), 2u);
  EXPECT_EQ(pla.functions[0].n, 3u);
  EXPECT_EQ(texts(pla.functions[0].on), (std::vector<std::string>{"1X0"}));
  EXPECT_EQ(texts(pla.functions[0].dc), (std::vector<std::string>{"0X1"}));
  EXPECT_EQ(texts(pla.functions[1].on), (std::vector<std::string>{"011", "0X1"}));
  EXPECT_TRUE(pla.functions[1].dc.empty());
  EXPECT_EQ(pla.functions[1].name, "t.pla output 1");
}

struct Semantics {
  const char* what;
  const char* text;
  std::set<std::string> on, dc;
};

TEST(PlaReader, TypesGiveOnAndDcSets) {
  const std::vector<Semantics> cases = {
      {"no .type is fd; ON and DC overlapping is DC",
       ".i 3\n.o 1\n1-- 1\n11- -\n",
       {"100", "101"},
       {"110", "111"}},
      {"f ignores -", ".i 2\n.o 1\n.type f\n1- 1\n11 -\n", {"10", "11"}, {}},
      {"fr: DC is what ON and OFF leave", ".i 2\n.o 1\n.type fr\n11 1\n00 0\n1- -\n", {"11"}, {"01", "10"}},
      {"fdr", ".i 2\n.o 1\n.type fdr\n1- 1\n11 -\n00 0\n", {"10"}, {"11", "01"}},
      {"row without a blank, .end", ".i 2\n.o 1\n011\n.end\n101\n", {"01"}, {}},
      {"no rows", ".i 2\n.o 1\n.p 0\n", {}, {}},
      {"a title line, | between the parts", "title\n.i 2\n.o 1\n01|1\n1-|-\n", {"01"}, {"10", "11"}},
      {"~ and 0 are nothing in fd", ".i 2\n.o 1\n11 ~\n10 0\n01 1\n", {"01"}, {}},
  };
  for (const Semantics& c : cases) {
    const Pla pla = read(c.text);
    ASSERT_EQ(pla.functions.size(), 1u) << c.what;
    EXPECT_EQ(minterms(pla.functions[0].on), c.on) << c.what;
    EXPECT_EQ(minterms(pla.functions[0].dc), c.dc) << c.what;
  }
}

TEST(PlaReader, MalformedFilesNameFileAndLine) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {".i 3\n.o 1\n10 1\n", "t.pla, line 3: the input part has 2 characters, .i says 3"},
      {".i 3\n.o 1\n101 11\n", "t.pla, line 3: the output part has 2 characters, .o says 1"},
      {".i 3\n.o 1\n10111\n", "t.pla, line 3: the row has 5 characters, .i and .o say 4"},
      {".i 3\n.o 1\n1a0 1\n", "t.pla, line 3: input 2 is 'a', not 0, 1 or -"},
      {".i 3\n.o 1\n100 x\n", "t.pla, line 3: output 1 is 'x', not 0, 1, - or ~"},
      {".o 1\n100 1\n", "t.pla, line 2: a row before .i"},
      {".i 3\n\n100 1\n", "t.pla, line 3: a row before .o"},
      {".o 1\n.e\n", "t.pla, line 2: .i is missing"},
      {".i 2\n", "t.pla, line 1: .o is missing"},
      {".i 3\n.o 1\n.i 4\n", "t.pla, line 3: .i 4 disagrees with .i 3 on line 1"},
      {".i 3\n.o 1\n.o 2\n", "t.pla, line 3: .o 2 disagrees with .o 1 on line 2"},
      {".i 3\n.o 1\n.p 2\n100 1\n", "t.pla, line 3: .p says 2 rows, the PLA has 1"},
      {".i 3\n.o 1\n.ilb a b\n", "t.pla, line 3: .ilb names 2 inputs, .i says 3"},
      {".i 3\n.o 2\n.ob f\n", "t.pla, line 3: .ob names 1 outputs, .o says 2"},
      {".mv 4 2 3 2\n", "t.pla, line 1: .mv: multiple-valued and symbolic PLAs are not supported"},
      {".i 2\n.o 1\n.kiss\n", "t.pla, line 3: .kiss: multiple-valued and symbolic PLAs are not supported"},
      {".i 2\n.o 1\n.symbolic a b ;\n",
       "t.pla, line 3: .symbolic: multiple-valued and symbolic PLAs are not supported"},
      {".i 2\n.o 1\n.phase 1\n", "t.pla, line 3: unsupported keyword .phase"},
      {".i 2\n.o 1\n.type fx\n", "t.pla, line 3: .type must be f, fd, fr or fdr"},
      {".i 2\n.o 1\n11 1\n.type fr\n", "t.pla, line 4: .type after the first row"},
      {".i x\n", "t.pla, line 1: .i needs a number, not \"x\""},
      {".i 0\n", "t.pla, line 1: .i must be at least 1"},
      {".i 99999999999999999999999\n", "t.pla, line 1: .i needs a number, not \"99999999999999999999999\""},
      {".i 200000\n", "t.pla, line 1: .i 200000 is too large"},
      {".i\n", "t.pla, line 1: .i needs one number"},
  };
  for (const auto& [text, message] : cases) {
    try {
      read(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::input) << text;
      EXPECT_EQ(std::string(e.what()), message) << text;
      EXPECT_EQ(e.lines(), std::string(message) + "\n") << text;
    }
  }
}

// Random PLAs of every type over few inputs: the reader's ON and DC sets
// equal those found by evaluating each minterm against the rows directly.
TEST(PlaReader, RandomPlasMatchDirectEvaluation) {
  std::mt19937 rng(12345);
  const char* types[] = {"f", "fd", "fr", "fdr"};
  for (int round = 0; round < 300; ++round) {
    const unsigned n = 1 + rng() % 7;
    const std::string type = types[rng() % 4];
    const unsigned rows = rng() % (round % 3 == 0 ? 150 : 12);  // long lists take the indexed path
    std::string text = ".i " + std::to_string(n) + "\n.o 1\n.type " + type + "\n";
    std::vector<std::pair<std::string, char>> list;
    for (unsigned r = 0; r < rows; ++r) {
      std::string cube;
      for (unsigned p = 0; p < n; ++p) cube += "01--"[rng() % 4];
      const char value = "10-~"[rng() % 4];
      list.emplace_back(cube, value);
      text += cube + " " + value + "\n";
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
        is_on = is_on || value == '1';
        is_dc = is_dc || (value == '-' && type.find('d') != std::string::npos);
        is_off = is_off || (value == '0' && type.find('r') != std::string::npos);
      }
      const bool unspecified = type.find('r') != std::string::npos && !is_on && !is_dc && !is_off;
      if (is_dc || unspecified) {
        dc.insert(minterm);
      } else if (is_on) {
        on.insert(minterm);
      }
    }
    const Pla pla = read(text);
    EXPECT_EQ(minterms(pla.functions[0].on), on) << text;
    EXPECT_EQ(minterms(pla.functions[0].dc), dc) << text;
    // The reader's pieces of ON never overlap DC.
    for (const Cube& a : pla.functions[0].on)
      for (const Cube& b : pla.functions[0].dc) EXPECT_FALSE(a.intersects(b)) << text;
  }
}

// Outputs past the limits are read quickly and refused by minimise: a wide
// fr PLA whose don't cares are nearly everything, an ON cube over the limit
// that meets the DC set, too many inputs.
TEST(PlaReader, OutputsPastTheLimitsAreRefusedWhenMinimised) {
  const std::string wide_fr =
      ".i 200\n.o 1\n.type fr\n" + std::string(200, '1') + " 1\n" + std::string(200, '0') + " 0\n";
  const std::string big_on = ".i 20\n.o 1\n1" + std::string(19, '-') + " 1\n" + std::string(20, '1') + " -\n";
  const std::string too_many_inputs = ".i 300\n.o 1\n.type fr\n" + std::string(300, '1') + " 1\n";
  for (const std::string& text : {wide_fr, big_on, too_many_inputs}) {
    const Pla pla = read(text);
    try {
      minimise(pla.functions[0], Algorithm::a);
      ADD_FAILURE() << "minimised: " << text.substr(0, 12);
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), Error::Kind::limit) << text.substr(0, 12);
    }
  }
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
  // What is written reads back as the same covers.
  std::istringstream in(out.str());
  const Pla back = read_pla(in, "back.pla");
  EXPECT_EQ(minterms(back.functions[0].on), minterms(covers[0].cubes));
  EXPECT_EQ(minterms(back.functions[1].on), minterms(covers[1].cubes));
}

}  // namespace
}  // namespace brevot
