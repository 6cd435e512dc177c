// Hand-checked covers of the eight heuristics, run through both the fast
// implementation and the reference transcription.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "algorithms/cuvant.hpp"
#include "model/block.hpp"
#include "reference/reference.hpp"
#include "support/blocks.hpp"
#include "support/heuristics.hpp"

namespace brevot {
namespace {

// Selects how much of a cover a case pins down; a prefix or a count is used where only that much
// was worked out by hand.
enum class Check {
  kCover,       // the whole cover, cube for cube
  kStartsWith,  // the cover begins with the given cubes
  kCubeCount,   // only the number of cubes (`count`)
};

// One hand-worked case. It is run through both implementations and named in test output by `name`.
struct WorkedCover {
  const char* name;
  unsigned n;
  std::vector<std::string> on;  // ON array in stored order, variable n - 1 first
  std::vector<std::string> dc;  // don't-cares not in the ON list
  char algorithm;               // 'A' to 'H'
  std::vector<std::string> cover;
  // `count` is read only under kCubeCount, and `cover` is ignored in that mode.
  Check check = Check::kCover;
  std::size_t count = 0;
};

// gtest prints the parameter through this, showing the case name instead of the struct's bytes.
void PrintTo(const WorkedCover& w, std::ostream* os) { *os << w.name; }

// Shared inputs.
const std::vector<std::string> kRing3 = {"110", "001", "011", "100", "000", "111"};
// The same six minterms as kRing3 in another order. F takes the first of tied minterms and G the
// last, so the stored order decides which cubes these ring cases get.
const std::vector<std::string> kRing3G = {"011", "001", "111", "000", "100", "110"};
const std::vector<std::string> kAllBut011And100 = {"010", "110", "000", "101", "111", "001"};

// Minterms in value order with bit i at character n - 1 - i; for n = 3, v = 6 gives "110". With n
// = 9 this is all 512 minterms, and G must cover them with one all-X cube.
std::vector<std::string> all_minterms(unsigned n) {
  std::vector<std::string> out;
  for (unsigned v = 0; v < (1u << n); ++v) {
    std::string t(n, '0');
    for (unsigned i = 0; i < n; ++i) t[n - 1 - i] = ((v >> i) & 1u) ? '1' : '0';
    out.push_back(t);
  }
  return out;
}

// Each name becomes a test name through the generator below, so names must be unique and usable as
// identifiers.
const WorkedCover kCases[] = {
    // A: spanning pass with deferral, first neighbour of largest weight dropped
    {"A_empty", 3, {}, {}, 'A', {}},
    {"A_lone_minterm_and_dc_pair", 3, {"000", "111"}, {"001"}, 'A', {"00X", "111"}},
    {"A_full_square", 2, {"00", "01", "10", "11"}, {}, 'A', {"XX"}},
    {"A_three_of_four", 2, {"00", "01", "10"}, {}, 'A', {"0X", "X0"}},
    {"A_heaviest_dropped", 3, {"000"}, {"001", "010", "100", "011"}, 'A', {"0XX"}},
    {"A_candidate_with_outside_neighbour", 3, {"101", "100"}, {"111", "000"}, 'A', {"1X1", "X00"}},
    {"A_second_candidate_chosen", 3, {"100", "110", "101"}, {"001", "010"}, 'A', {"X10", "1X0", "X01"}},
    {"A_no_outside_neighbour", 3, kAllBut011And100, {}, 'A', {"X10", "0X0", "1X1", "X01"}},
    {"A_deferred_covered_later", 3, {"001", "110", "010", "000", "101"}, {}, 'A', {"X10", "X01", "0X0"}},

    // B: as A, tied neighbour outside the ON array dropped first
    {"B_empty", 3, {}, {}, 'B', {}},
    {"B_no_tie_as_A", 3, {"000"}, {"001", "010", "100", "011"}, 'B', {"0XX"}},
    {"B_drops_dont_care", 3, {"101", "100"}, {"111", "000"}, 'B', {"10X"}},
    {"B_keeps_uncovered", 3, {"100", "110", "101"}, {"001", "010"}, 'B', {"1X0", "X01"}},
    {"B_drops_covered", 3, kAllBut011And100, {}, 'B', {"X10", "00X", "1X1"}},

    // C: low-adjacency pass, adjacency passes with a rising limit
    {"C_empty", 3, {}, {}, 'C', {}},
    {"C_lone_minterm_and_dc_pair", 3, {"000", "111"}, {"001"}, 'C', {"00X", "111"}},
    {"C_three_of_four", 2, {"00", "01", "10"}, {}, 'C', {"0X", "X0"}},
    {"C_full_square", 2, {"00", "01", "10", "11"}, {}, 'C', {"XX"}},
    {"C_heaviest_dropped", 3, {"000"}, {"001", "010", "100", "011"}, 'C', {"0XX"}},
    {"C_drops_dont_care", 3, {"100", "101", "010", "011"}, {"001", "110"}, 'C', {"10X", "01X"}},
    {"C_ring_four_cubes", 3, kRing3, {}, 'C', {}, Check::kCubeCount, 4},

    // D: first minterm of fewest uncovered ON neighbours
    {"D_empty", 3, {}, {}, 'D', {}},
    {"D_full_square", 2, {"00", "01", "10", "11"}, {}, 'D', {"XX"}},
    {"D_ring", 3, kRing3, {}, 'D', {"1X0", "00X", "X11"}},
    {"D_first_outside_needs_three",
     4,
     {"0011", "1111", "1110", "1011", "0111", "1001"},
     {"0001", "0110"},
     'D',
     {"X11X", "XX11", "X0X1"}},

    // E: drop candidate of fewest uncovered ON neighbours
    {"E_empty", 3, {}, {}, 'E', {}},
    {"E_fewest_on_neighbours",
     4,
     {"0011", "1111", "1110", "1011", "0111", "1001"},
     {"0001", "0110"},
     'E',
     {"X11X", "X0X1"}},
    {"E_first_fewest_selected",
     4,
     {"1000", "1111", "1001", "1110", "1101", "0001"},
     {"0000", "1100"},
     'E',
     {"1X0X", "X00X", "11XX"}},

    // F: selection tie list broken by neighbours in the ON+DC array
    {"F_empty", 3, {}, {}, 'F', {}},
    {"F_tie_break",
     4,
     {"1000", "1111", "1001", "1110", "1101", "0001"},
     {"0000", "1100"},
     'F',
     {"11XX", "X00X"}},
    {"F_ring_first_tied", 3, kRing3G, {}, 'F', {"X11", "00X", "1X0"}},
    {"F_earliest_candidate",
     4,
     {"0000", "1110", "0001", "1100", "0110", "0100", "0010"},
     {"0101", "0011"},
     'F',
     {"0X0X", "X1X0", "0XX0"}},
    {"F_no_trial",
     4,
     {"0000", "1001", "0100", "1111"},
     {"1101", "0101", "0001", "1011", "0111"},
     'F',
     {"XX01", "X1X1", "0X0X"}},
    {"F_drops_covered_first", 3, {"010", "011", "001"}, {"101", "110"}, 'F', {"01X", "X01"}},
    {"F_first_tied_uncovered",
     4,
     {"1111", "1001", "0110", "1010", "1101", "0111", "1000", "1100", "0010"},
     {},
     'F',
     {"X111"},
     Check::kStartsWith},

    // G: fewest uncovered ON neighbours, last among equals
    {"G_empty", 3, {}, {}, 'G', {}},
    {"G_ring_last_tied", 3, kRing3G, {}, 'G', {"0X1", "11X", "X00"}},
    {"G_last_candidate",
     4,
     {"0000", "1110", "0001", "1100", "0110", "0100", "0010"},
     {"0101", "0011"},
     'G',
     {"00XX", "X1X0"}},
    {"G_full_function_9", 9, all_minterms(9), {}, 'G', {"XXXXXXXXX"}},

    // H: trial cubes among the least-adjacent drop candidates
    {"H_empty", 3, {}, {}, 'H', {}},
    {"H_trial_keeps_most",
     4,
     {"0000", "1001", "0100", "1111"},
     {"1101", "0101", "0001", "1011", "0111"},
     'H',
     {"1XX1", "0X0X"}},
    {"H_trial_last_among_equals", 3, {"010", "011", "001"}, {"101", "110"}, 'H', {"01X", "0X1"}},
    {"H_no_candidate_fewest",
     4,
     {"1111", "1001", "0110", "1010", "1101", "0111", "1000", "1100", "0010"},
     {},
     'H',
     {"11X1"},
     Check::kStartsWith},
};

// Pairs a label with a table of eight heuristics indexed by letter - 'A'.
struct Implementation {
  const char* name;
  const Heuristic* table;
};
// Every case runs through both tables, so the fast implementation and the reference must each
// reproduce the hand-worked cover.
const Implementation kImplementations[] = {{"fast", testing::fast_heuristics().data()},
                                           {"reference", reference::kReferenceHeuristics}};

class WorkedCoverTest : public ::testing::TestWithParam<WorkedCover> {};

TEST_P(WorkedCoverTest, BothImplementationsGiveTheCover) {
  const WorkedCover& w = GetParam();
  // The ON+DC array is the ON list followed by the DC list, so every DC minterm sits after all ON
  // minterms in the order the heuristics scan.
  std::vector<std::string> ondc = w.on;
  ondc.insert(ondc.end(), w.dc.begin(), w.dc.end());
  for (const Implementation& impl : kImplementations) {
    SCOPED_TRACE(impl.name);
    // Letters 'A' to 'H' map to indices 0 to 7.
    const Heuristic run = impl.table[w.algorithm - 'A'];
    const Block s = run(make_minterm_array(w.n, ondc), make_minterm_array(w.n, w.on));
    EXPECT_EQ(s.n(), w.n);
    EXPECT_EQ(s[3], 0);
    const std::vector<std::string> cover = cube_texts(s);
    switch (w.check) {
      case Check::kCover:
        EXPECT_EQ(cover, w.cover);
        break;
      case Check::kStartsWith:
        // Asserting first keeps cover.begin() + w.cover.size() from running past the end when the
        // cover is shorter than the expected prefix.
        ASSERT_GE(cover.size(), w.cover.size());
        EXPECT_EQ(std::vector<std::string>(cover.begin(), cover.begin() + w.cover.size()), w.cover)
            << "whole cover: " << ::testing::PrintToString(cover);
        break;
      case Check::kCubeCount:
        EXPECT_EQ(cover.size(), w.count) << "cover: " << ::testing::PrintToString(cover);
        break;
    }
  }
}

// The generator returns each case's name, so a failure is reported as
// Table/WorkedCoverTest…/A_full_square and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Table, WorkedCoverTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WorkedCover>& info) { return info.param.name; });

}  // namespace
}  // namespace brevot
