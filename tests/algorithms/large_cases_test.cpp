// Constructed problems past the fixed widths of the heuristics' working values,
// run through both the fast implementation and the reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "algorithms/cuvant.hpp"
#include "model/block.hpp"
#include "reference/reference.hpp"
#include "support/blocks.hpp"
#include "support/heuristics.hpp"

namespace brevot {
namespace {

struct Implementation {
  const char* name;
  const Heuristic* table;
};
const Implementation kImplementations[] = {{"fast", testing::fast_heuristics().data()},
                                           {"reference", reference::kReferenceHeuristics}};

// n = 255, 300 ON minterms far apart, each with six don't-care neighbours and
// nothing else around it. Every ON minterm is deferred with a neighbour list of
// 4 + 32 x 7 = 228 bytes, so the saved lists take 68400 bytes and the later
// ones lie past a 16-bit offset. In the deferred pass every record ties, the
// first is taken, all six neighbours weigh 5, then 4, ..., and the first is
// dropped each time (by A as the first of largest weight, by B as the first
// tied don't-care): each ON minterm ends in a cube with one X, at the highest
// variable of its neighbours.
TEST(DeferredStoreTest, SavedNeighbourListsPast64KiB) {
  constexpr unsigned n = 255;
  constexpr unsigned stars = 300;
  constexpr unsigned arms = 6;
  std::mt19937 rng(12345);
  std::vector<std::string> on, dc, expected;
  std::vector<unsigned> vars(n);
  for (unsigned v = 0; v < n; ++v) vars[v] = v;
  for (unsigned k = 0; k < stars; ++k) {
    std::string centre(n, '0');
    for (char& ch : centre) ch = (rng() & 1u) ? '1' : '0';
    std::shuffle(vars.begin(), vars.end(), rng);
    for (unsigned j = 0; j < arms; ++j) {
      std::string arm = centre;
      char& bit = arm[n - 1 - vars[j]];
      bit = bit == '1' ? '0' : '1';
      dc.push_back(arm);
    }
    std::string cube = centre;
    cube[n - 1 - *std::max_element(vars.begin(), vars.begin() + arms)] = 'X';
    on.push_back(centre);
    expected.push_back(cube);
  }
  std::vector<std::string> ondc = on;
  ondc.insert(ondc.end(), dc.begin(), dc.end());
  for (char letter : {'A', 'B'}) {
    for (const Implementation& impl : kImplementations) {
      SCOPED_TRACE(std::string(1, letter) + " " + impl.name);
      const Block s = impl.table[letter - 'A'](make_minterm_array(n, ondc), make_minterm_array(n, on));
      EXPECT_EQ(cube_texts(s), expected);
    }
  }
}

// n = 10, selected minterm 0 (first in the ON array, all ten neighbours
// don't-cares), one OFF minterm 0000000011. Neighbours 0000000001 and
// 0000000010 tie on weight 1 and on 9 uncovered ON neighbours; the trial cube
// without the first keeps 260 uncovered ON minterms, the one without the
// second 150. The count is exact, so the first is dropped and XXXXXXXXX0 is
// accepted; counted in 8 bits (260 as 4) the second would be.
TEST(TrialCubeCountTest, CountAbove255IsNotWrapped) {
  constexpr unsigned n = 10;
  auto text = [](unsigned v) {
    std::string t(n, '0');
    for (unsigned i = 0; i < n; ++i) t[n - 1 - i] = ((v >> i) & 1u) ? '1' : '0';
    return t;
  };
  auto single_bit = [](unsigned v) { return v != 0 && (v & (v - 1)) == 0; };
  std::vector<std::string> on = {text(0)};
  std::vector<std::string> dc;
  // don't-cares: the ten neighbours of 0, then the first 150, 203 and 93
  // free minterms, in value order, of the quarters where variables 1 and 0
  // are 00, 01 and 10; the other neighbours of 0000000001 and 0000000010 stay
  // ON. Without variable 0 the cube keeps 98 + 162 uncovered ON minterms,
  // without variable 1 it keeps 98 + 52.
  for (unsigned i = 0; i < n; ++i) dc.push_back(text(1u << i));
  unsigned taken[4] = {0, 0, 0, 0};
  const unsigned wanted[4] = {150, 203, 93, 0};
  for (unsigned v = 1; v < (1u << n); ++v) {
    if (v == 3 || single_bit(v)) continue;
    const unsigned half = v & 3u;
    const bool keeps_on = (half == 1 || half == 2) && single_bit(v & ~3u);
    if (!keeps_on && taken[half] < wanted[half]) {
      ++taken[half];
      dc.push_back(text(v));
    } else {
      on.push_back(text(v));
    }
  }
  std::vector<std::string> ondc = on;
  ondc.insert(ondc.end(), dc.begin(), dc.end());
  for (const Implementation& impl : kImplementations) {
    SCOPED_TRACE(impl.name);
    const Block s = impl.table['H' - 'A'](make_minterm_array(n, ondc), make_minterm_array(n, on));
    const std::vector<std::string> cover = cube_texts(s);
    ASSERT_FALSE(cover.empty());
    EXPECT_EQ(cover[0], "XXXXXXXXX0") << ::testing::PrintToString(cover);
  }
}

}  // namespace
}  // namespace brevot
