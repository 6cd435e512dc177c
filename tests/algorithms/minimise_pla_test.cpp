// \brief Minimisation of whole PLAs: every cover verified at cube level, best
// mode sharing rows and never worse than the merged per-output covers, the
// same cover for any number of threads.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "brevot/brevot.hpp"

namespace brevot {
namespace {

Pla random_pla(std::mt19937& rng, unsigned n, unsigned m, unsigned rows) {
  std::string text = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n";
  for (unsigned r = 0; r < rows; ++r) {
    for (unsigned j = 0; j < n; ++j) text += "01--"[rng() % 4];
    text += ' ';
    for (unsigned k = 0; k < m; ++k) text += "1100-"[rng() % 5];
    text += '\n';
  }
  std::istringstream in(text);
  return read_pla(in, "random.pla");
}

TEST(MinimisePla, BestSharesRowsAndIsNeverWorseThanTheOutputsApart) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 12; ++round) {
    // Some within the heuristics' limits, some wider (cube level only).
    const unsigned n = round % 3 == 2 ? 30 + rng() % 40 : 4 + rng() % 8;
    const Pla pla = random_pla(rng, n, 2 + rng() % 5, 6 + rng() % 20);
    const PlaResult all = minimise(pla, Algorithm::all);
    const PlaResult best = minimise(pla, Algorithm::best);
    EXPECT_TRUE(verify(pla, all.cover).ok) << round;
    const PlaCheck check = verify(pla, best.cover);
    EXPECT_TRUE(check.ok) << round << ": " << check.fault;
    EXPECT_LE(best.cover.size(), all.cover.size()) << round;
    ASSERT_TRUE(best.lower_bound.has_value());
    EXPECT_LE(*best.lower_bound, best.cover.size()) << round;
    ASSERT_EQ(best.outputs.size(), pla.outputs);
    for (const PlaOutputResult& o : best.outputs) EXPECT_EQ(o.cube_level.empty(), n <= 20) << round;
    Params two;
    two.threads = 2;
    EXPECT_EQ(minimise(pla, Algorithm::best, two).cover, best.cover) << round;
  }
}

}  // namespace
}  // namespace brevot
