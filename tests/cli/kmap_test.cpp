// \brief The text Karnaugh map read back: every cell's value agrees with the
// function minterm by minterm, every cube's labels sit on exactly its cells,
// the legend names each cube, and the coloured form is the plain one plus
// escape sequences, one colour per cube.
#include "cli/kmap.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brevot/error.hpp"

namespace {

using brevot::Cover;
using brevot::Cube;
using brevot::Problem;
using brevot::cli::MapFunction;

// Each text goes through Cube's string constructor, so a malformed cube fails here, before any map
// is drawn.
std::vector<Cube> cubes(const std::vector<std::string>& texts) {
  std::vector<Cube> result;
  for (const auto& t : texts) result.emplace_back(t);
  return result;
}

// x{n-1} .. x0: the command line's names when a PLA has none.
std::vector<std::string> numbered_names(unsigned n) {
  std::vector<std::string> names;
  // Names run from the highest variable down, so names[j] names variable n - 1 - j; for n = 3 the
  // list is x2, x1, x0.
  for (unsigned j = 0; j < n; ++j) names.push_back("x" + std::to_string(n - 1 - j));
  return names;
}

// The function is always named "f", which is the first line read_map expects.
MapFunction function(unsigned n, const std::vector<std::string>& on, const std::vector<std::string>& dc,
                     const std::vector<std::string>& cover) {
  return {"f", Problem{n, cubes(on), cubes(dc), "f"}, Cover{n, cubes(cover)}, numbered_names(n)};
}

// Position v, as at() returns it, is compared with bit v of m, and an 'X' matches either value; if
// at(0) is '1', only odd minterms qualify.
bool in(const Cube& cube, unsigned m) {
  for (unsigned v = 0; v < cube.width(); ++v) {
    if (cube.at(v) != 'X' && (cube.at(v) == '1') != (((m >> v) & 1) != 0)) return false;
  }
  return true;
}

// An empty list contains no minterm, so a function with no ON cube reads '0' wherever no DC cube
// covers the minterm.
bool in_any(const std::vector<Cube>& list, unsigned m) {
  for (const Cube& c : list) {
    if (in(c, m)) return true;
  }
  return false;
}

// getline drops a final empty part but keeps inner ones: "a||b" gives a, "", b. Blank lines
// therefore show up as empty strings, and they mark the ends of sections.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// Only spaces are stripped; an empty or all-space string gives "".
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// Reads a plain text map back: the cube labels shown on each minterm (or
// fails the test), and the cube each legend label names.
struct ReadMap {
  // The character shown in each minterm's cell; '?' when the cell's first word is longer than one
  // character.
  std::map<unsigned, char> value;
  // One entry per minterm shown. It first holds the cell's whole run of labels, which is later cut
  // into single labels.
  std::map<unsigned, std::vector<std::string>> labels;
  // Filled in the order the legend lists the cubes.
  std::vector<std::pair<std::string, std::string>> legend;  // label, cube text
};

ReadMap read_map(const std::string& text, unsigned n, const std::vector<std::string>& names) {
  ReadMap read;
  const std::vector<std::string> lines = split(text, '\n');
  std::size_t at = 0;
  EXPECT_EQ(lines.at(at++), "f");
  // Bits that name the inputs: input j is variable n - 1 - j.
  const auto set_bits = [&](const std::vector<std::string>& vars, const std::string& code, unsigned& m) {
    // With names x2 x1 x0, vars {x1} and code "1", j is 1 and bit 1 is set, so m |= 2.
    EXPECT_EQ(vars.size(), code.size());
    for (std::size_t t = 0; t < vars.size() && t < code.size(); ++t) {
      const auto j = std::find(names.begin(), names.end(), vars[t]) - names.begin();
      EXPECT_LT(j, static_cast<long>(n)) << vars[t];
      if (code[t] == '1') m |= 1u << (n - 1 - j);
    }
  };
  // For four inputs or fewer there is a single map, with no selecting inputs and an empty code.
  std::vector<std::pair<std::vector<std::string>, std::string>> maps;  // selecting inputs, code
  if (n > 4) {
    // Matches titles such as "x5 x4 = 01": the lazy group takes the names before "=", and the
    // second group takes the code.
    const std::regex title(R"(((?:\S+ )*?\S+) = ([01]+))");
    for (std::sregex_iterator it(lines[at].begin(), lines[at].end(), title), end; it != end; ++it) {
      maps.emplace_back(words((*it)[1]), (*it)[2]);
    }
    ++at;
  } else {
    maps.emplace_back(std::vector<std::string>{}, "");
  }
  const std::vector<std::string> header = split(lines.at(at++), '|');
  const std::string corner = trim(header[0]);
  const auto slash = corner.find('\\');
  const std::vector<std::string> row_vars = words(corner.substr(0, slash));
  const std::vector<std::string> col_vars = words(corner.substr(slash + 1));
  // The inputs split among the submap titles, the rows and the columns must add up to n.
  EXPECT_EQ(maps[0].first.size() + row_vars.size() + col_vars.size(), n) << corner;
  const std::size_t cols = std::size_t{1} << col_vars.size();
  // Each submap contributes a row-code field and cols cell fields, so the header has maps * (cols
  // + 1) fields.
  EXPECT_EQ(header.size(), maps.size() * (cols + 1));
  EXPECT_EQ(lines.at(at++)[0], '-');
  // Grid rows end at the first blank line.
  for (; at < lines.size() && !lines[at].empty(); ++at) {
    const std::vector<std::string> fields = split(lines[at], '|');
    EXPECT_EQ(fields.size(), header.size()) << lines[at];
    for (std::size_t b = 0; b < maps.size(); ++b) {
      for (std::size_t c = 0; c < cols; ++c) {
        // A cell's minterm combines three codes: its submap's, its row's and its column's.
        unsigned m = 0;
        set_bits(maps[b].first, maps[b].second, m);
        set_bits(row_vars, trim(fields[b * (cols + 1)]), m);
        set_bits(col_vars, trim(header[b * (cols + 1) + 1 + c]), m);
        const std::vector<std::string> cell = words(fields[b * (cols + 1) + 1 + c]);
        // Together with the test's count of 2^n values, this check means every minterm appears
        // exactly once.
        EXPECT_FALSE(read.value.count(m)) << "minterm " << m << " shown twice";
        read.value[m] = cell.at(0).size() == 1 ? cell[0][0] : '?';
        std::vector<std::string>& labels = read.labels[m];
        // The second word, when present, is the cell's labels run together with no separator.
        if (cell.size() > 1) labels.push_back(cell[1]);
        EXPECT_LE(cell.size(), 2u);
      }
    }
  }
  // The increment skips the blank line that ends the grid.
  for (++at; at < lines.size() && !lines[at].empty(); ++at) {
    // An empty cover prints only this line, which leaves the legend empty.
    if (lines[at] == "(empty cover)") continue;
    // "label  product", the product's literals joined by '*'.
    const std::vector<std::string> w = words(lines[at]);
    EXPECT_EQ(w.size(), 2u) << lines[at];
    // The cube is indexed by input position j in names, the same order that Cube::text() is
    // compared in.
    std::string cube(n, 'X');
    for (const std::string& literal : split(w.at(1), '*')) {
      // A product that is just "1" is the constant cube, so every position stays 'X'.
      if (literal == "1" && w[1] == "1") break;
      // A trailing apostrophe marks a complemented literal: x1' puts '0' at x1's position.
      const bool complemented = literal.back() == '\'';
      const std::string name = complemented ? literal.substr(0, literal.size() - 1) : literal;
      const auto j = std::find(names.begin(), names.end(), name) - names.begin();
      EXPECT_LT(j, static_cast<long>(n)) << lines[at];
      if (j < static_cast<long>(n)) cube[static_cast<std::size_t>(j)] = complemented ? '0' : '1';
    }
    read.legend.emplace_back(w.at(0), cube);
  }
  // Split each cell's run of labels into labels of the legend's width.
  const std::size_t width = read.legend.empty() ? 1 : read.legend[0].first.size();
  // The label width is taken from the first legend label; with width 2, a run of four characters
  // gives two labels.
  for (auto& [m, labels] : read.labels) {
    if (labels.empty()) continue;
    const std::string run = labels[0];
    labels.clear();
    EXPECT_EQ(run.size() % width, 0u) << run;
    for (std::size_t p = 0; p + width <= run.size(); p += width) labels.push_back(run.substr(p, width));
  }
  return read;
}

// names are the inputs the map is expected to print; they may differ from the numbered default.
struct Case {
  const char* what;
  MapFunction function;
  std::vector<std::string> names;
};

std::vector<Case> cases() {
  std::vector<Case> table = {
      {"one input", function(1, {"1"}, {}, {"1"}), {}},
      {"one input, all X", function(1, {"X"}, {}, {"X"}), {}},
      {"two inputs with a don't care", function(2, {"01", "11"}, {"00"}, {"X1"}), {"p", "q"}},
      {"no ON minterm", function(3, {}, {"1X0"}, {}), {}},
      {"four inputs, all X", function(4, {"XXXX"}, {}, {"XXXX"}), {}},
      {"corners wrap around both edges", function(4, {"X0X0", "0111"}, {"0101"}, {"X0X0", "01X1"}), {}},
      {"five inputs, cubes across both maps",
       function(5, {"X1X01", "00000"}, {"10000"}, {"X1X01", "X0000", "0XXX1"}),
       {"a", "b", "c", "d", "e"}},
      {"six inputs, overlapping cubes",
       function(6, {"XX0X1X", "1X1111"}, {"000000"}, {"XX0X1X", "1X1X11", "X0XXXX"}),
       {}},
  };
  // Every minterm of six inputs its own cube: labels of two letters.
  MapFunction all = function(6, {}, {}, {});
  // t[5 - v] takes bit v of m, so t is m in binary with the most significant bit first: m = 5
  // gives "000101". With 64 cubes, each label needs two characters.
  for (unsigned m = 0; m < 64; ++m) {
    std::string t(6, '0');
    for (unsigned v = 0; v < 6; ++v) t[5 - v] = ((m >> v) & 1) ? '1' : '0';
    all.problem.on.emplace_back(t);
    all.cover.cubes.emplace_back(t);
  }
  table.push_back({"64 cubes", all, {}});
  // A case with no names falls back to the function's numbered names. The chosen list is then
  // written into the function, so the map prints those names.
  for (Case& c : table) {
    if (c.names.empty()) c.names = c.function.names;
    c.function.names = c.names;
  }
  return table;
}

TEST(KmapText, CellsAndCubesAgreeWithTheFunction) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const unsigned n = c.function.problem.n;
    const std::string text = brevot::cli::kmap_text(c.function, false);
    // The plain form must contain no escape byte.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    const ReadMap read = read_map(text, n, c.names);
    ASSERT_EQ(read.value.size(), std::size_t{1} << n) << text;
    ASSERT_EQ(read.legend.size(), c.function.cover.cubes.size()) << text;
    std::map<std::string, std::size_t> cube_of;
    for (std::size_t k = 0; k < read.legend.size(); ++k) {
      // The legend lists the cubes in cover order, each read back to the cube's own text.
      EXPECT_EQ(read.legend[k].second, c.function.cover.cubes[k].text()) << text;
      cube_of[read.legend[k].first] = k;
    }
    EXPECT_EQ(cube_of.size(), read.legend.size()) << "labels are not distinct";
    for (const auto& [m, v] : read.value) {
      // ON takes precedence over DC when a minterm lies in both.
      const char expected = in_any(c.function.problem.on, m)   ? '1'
                            : in_any(c.function.problem.dc, m) ? '-'
                                                               : '0';
      EXPECT_EQ(v, expected) << "minterm " << m << "\n" << text;
      std::vector<std::size_t> shown, covering;
      for (const std::string& l : read.labels.at(m)) {
        ASSERT_TRUE(cube_of.count(l)) << l;
        shown.push_back(cube_of[l]);
      }
      for (std::size_t k = 0; k < c.function.cover.cubes.size(); ++k) {
        if (in(c.function.cover.cubes[k], m)) covering.push_back(k);
      }
      // Labels on a cell must appear in cover order and name exactly the cubes containing that
      // minterm.
      EXPECT_EQ(shown, covering) << "minterm " << m << "\n" << text;
    }
  }
}

TEST(KmapText, ColourAddsOneBackgroundPerCubeAndNothingElse) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string plain = brevot::cli::kmap_text(c.function, false);
    const std::string coloured = brevot::cli::kmap_text(c.function, true);
    const std::regex escape("\x1b\\[[0-9;]*m");
    // Removing every escape sequence must give back the plain map exactly.
    EXPECT_EQ(std::regex_replace(coloured, escape, ""), plain);
    // Each coloured stretch is a covered cell (value, labels) or a legend
    // label; the first label names the cube whose colour it takes, always the
    // same, and the first ten cubes have ten different colours.
    const std::size_t width = c.function.cover.cubes.size() > 52 ? 2 : 1;
    // Captures the 256-colour background index and the stretch's text, which ends at the reset
    // sequence.
    const std::regex stretch("\x1b\\[30;48;5;([0-9]+)m([^\x1b]*)\x1b\\[0m");
    std::map<std::string, std::string> colour_of;
    std::size_t stretches = 0;
    for (std::sregex_iterator it(coloured.begin(), coloured.end(), stretch), end; it != end;
         ++it, ++stretches) {
      const std::vector<std::string> w = words((*it)[2]);
      ASSERT_TRUE(w.size() == 1 || w.size() == 2) << (*it)[2];
      // A cell stretch holds the value and then the labels, and the first width characters of the
      // labels name the cube. A legend stretch holds the label alone.
      const std::string label = w.size() == 2 ? w[1].substr(0, width) : w[0];
      // emplace keeps the first colour seen for a label, and every later stretch must match it.
      const auto [pos, fresh] = colour_of.emplace(label, (*it)[1]);
      EXPECT_EQ(pos->second, std::string((*it)[1])) << "label " << label;
    }
    const ReadMap read = read_map(plain, c.function.problem.n, c.names);
    std::set<std::string> first_ten;
    for (std::size_t k = 0; k < read.legend.size() && k < 10; ++k)
      first_ten.insert(colour_of[read.legend[k].first]);
    EXPECT_EQ(first_ten.size(), std::min<std::size_t>(10, c.function.cover.cubes.size()));
    // Any coloured stretch at all must occur exactly when the cover has cubes.
    EXPECT_EQ(stretches > 0, !c.function.cover.cubes.empty());
  }
}

// The SVG map shows on each cell the labels the text map shows there, and
// gives every cube a colour of its own (its outline and its legend swatch
// alike), however many cubes there are.
TEST(KmapSvg, CellsCarryTheTextMapsLabelsAndNoColourRepeats) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string svg = brevot::cli::kmap_svg({c.function});
    const ReadMap read = read_map(brevot::cli::kmap_text(c.function, false), c.function.problem.n, c.names);
    std::map<unsigned, std::string> shown;
    // Each labels element names its cell through data-minterm.
    const std::regex labels(R"re(<text class="labels" data-minterm="([0-9]+)"[^>]*>([^<]*)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), labels), end; it != end; ++it) {
      const unsigned m = static_cast<unsigned>(std::stoul((*it)[1]));
      EXPECT_FALSE(shown.count(m)) << "minterm " << m << " labelled twice";
      shown[m] = (*it)[2];
    }
    for (const auto& [m, list] : read.labels) {
      std::string expected;
      for (const std::string& l : list) expected += l;
      // A minterm with no labels in the text map must have no labels element, or an empty one.
      EXPECT_EQ(shown.count(m) ? shown[m] : "", expected) << "minterm " << m;
    }
    // read.labels holds every minterm, because the grid loop created an entry for each, so this
    // caps the number of SVG cells carrying labels.
    EXPECT_LE(shown.size(), read.labels.size());

    // One swatch per cube in the cover, and no two swatches share a colour.
    const std::regex swatch(R"re(<rect class="swatch"[^>]* fill="(#[0-9a-f]{6})")re");
    std::vector<std::string> colours;
    for (std::sregex_iterator it(svg.begin(), svg.end(), swatch), end; it != end; ++it)
      colours.push_back((*it)[1]);
    ASSERT_EQ(colours.size(), c.function.cover.cubes.size());
    EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), colours.size());
    // data-cube indexes the swatch list, so each outline's fill must equal its cube's swatch
    // colour.
    const std::regex outline(R"re(<rect class="cube" data-cube="([0-9]+)"[^>]* fill="(#[0-9a-f]{6})")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), outline), end; it != end; ++it)
      EXPECT_EQ(std::string((*it)[2]), colours.at(std::stoul((*it)[1]))) << "cube " << (*it)[1];
  }
}

// Seven inputs are beyond the map: the text form must throw a usage error mentioning "1 to 6
// inputs", and the SVG form must throw as well.
TEST(KmapText, RefusesMoreThanSixInputs) {
  const MapFunction f = function(7, {"1XXXXXX"}, {}, {"1XXXXXX"});
  try {
    brevot::cli::kmap_text(f, false);
    FAIL() << "no error";
  } catch (const brevot::Error& e) {
    EXPECT_EQ(e.kind(), brevot::Error::Kind::usage);
    EXPECT_NE(std::string(e.what()).find("1 to 6 inputs"), std::string::npos) << e.what();
  }
  EXPECT_THROW(brevot::cli::kmap_svg({f}), brevot::Error);
}

}  // namespace
