// Each allocation point of the primitives, made to fail: the exact lines on
// standard output and exit status 1.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "primitives/cube.hpp"
#include "primitives/neighbours.hpp"
#include "primitives/reduce.hpp"
#include "support/blocks.hpp"
#include "support/child_process.hpp"
#include "support/term_sets.hpp"

namespace brevot {
namespace {

// One forced failure: `call` runs with allocation point `k` set to fail, and the exit status and
// the whole standard output must equal `status` and `out` byte for byte.
struct PointCase {
  const char* name;
  std::function<void()> call;
  std::uint64_t k;  // the failing point, counted from the call; 0 for none
  int status;
  std::string out;
};

TEST(AllocationPoints, PrimitivesEndWithTheLinesOfTheFailingPoint) {
  const Block a = make_minterm_array(3, {"000", "001", "010", "100", "111"});
  const auto zero = pack_term("000");
  const Block list = testing::make_term_set(3, {"000", "001", "100"});
  const Block cube = ssm(std::string_view("XXX"));

  // 40 terms, a set of 10 of them: large enough for the indexed removal.
  std::vector<std::string> many;
  for (unsigned i = 0; i < 40; ++i) {
    std::string s(6, '0');
    // Character 5 - v holds variable v, so term i is i in binary written high variable first; e.g.
    // i = 5 gives 000101.
    for (unsigned v = 0; v < 6; ++v) s[5 - v] = (i >> v) & 1 ? '1' : '0';
    many.push_back(s);
  }
  const Block big = make_minterm_array(6, many);
  // Terms 5 to 14 of `big`, all present in it: with 10 terms in `c` and 40 in `b`, reduce takes
  // the indexed path and removes each term once.
  const Block ten = testing::make_term_set(6, std::vector<std::string>(many.begin() + 5, many.begin() + 15));

  const std::string adjacent1 = "Out of memory -- ADJACENT, *c\nProgram terminated - 1\n";
  const std::string adjacent2 = "Out of memory -- ADJACENT, *c\nProgram terminated - 2\n";
  const std::string adjacent3 = "Out of memory -- ADJACENT, *c\nProgram terminated - 3\n";
  const std::string ssm3 = "Out of memory -- SSM, *e\nProgram terminated - 3\n";
  const std::string reduce1 = "Out of memory -- REDUCE, *b\nProgram terminated - 1 \n";

  // `limit` is copied into the inner lambda because the outer parameter is gone when the case
  // runs, while `zero` and `a` live for the whole test.
  auto call_adjacent = [&](std::uint8_t limit) { return [&, limit] { adjacent(zero.data(), a, limit); }; };
  auto call_ssm = [](std::string d) { return [d] { ssm(std::string_view(d)); }; };
  std::string wide_cube(255, '0');
  // An X at every ninth position gives 26 X over 255 variables: 2^26 terms of 32 bytes, within the
  // term limit but past the byte limit.
  for (unsigned i = 0; i < 26; ++i) wide_cube[i * 9] = 'X';

  // Points count from the call: adjacent passes list, scratch, then one per stored neighbour, so
  // points 3 to 5 are the three neighbours of 000 and point 6 is never reached; with limit 1 the
  // second neighbour stops the loop before point 4. A `k` of 0 fails nothing, so those ssm cases
  // end only through the size checks.
  const std::vector<PointCase> cases = {
      {"adjacency scratch", [&] { adjacency(zero.data(), a); }, 1, 1,
       "Out of memory -- ADJACENC, *adjterm\nProgram Terminated - 1\n"},
      {"adjacent list", call_adjacent(255), 1, 1, adjacent1},
      {"adjacent scratch", call_adjacent(255), 2, 1, adjacent2},
      {"adjacent first neighbour", call_adjacent(255), 3, 1, adjacent3},
      {"adjacent third neighbour", call_adjacent(255), 5, 1, adjacent3},
      {"adjacent: no fourth neighbour", call_adjacent(255), 6, 0, ""},
      {"adjacent stopped early: one neighbour stored", call_adjacent(1), 4, 0, ""},
      {"adj_of_mi scratch", [&] { adj_of_mi(zero.data(), cube, a); }, 1, 1,
       "Out of memory -- WI_GEN, *adjterm\nProgram terminated - 1\n"},
      {"cpt string", [&] { cpt(list); }, 1, 1, "Out of memory -- CPT, *d\nProgram terminated - 1\n"},
      {"ssm base term", call_ssm("X0X1"), 1, 1, "Out of memory -- SSM, *temp\nProgram terminated - 1\n"},
      {"ssm X list", call_ssm("X0X1"), 2, 1, "Out of memory -- SSM, *px\nProgram terminated - 2\n"},
      {"ssm set", call_ssm("X0X1"), 3, 1, ssm3},
      {"ssm scratch: first line without its line end", call_ssm("X0X1"), 4, 1,
       "Out of memory -- SSM, *holdProgram terminated - 4\n"},
      {"ssm scratch of a cube without X", call_ssm("101"), 4, 1,
       "Out of memory -- SSM, *holdProgram terminated - 4\n"},
      {"ssm: 32 X positions", call_ssm(std::string(32, 'X')), 0, 1, ssm3},
      {"ssm: 255 X positions", call_ssm(std::string(255, 'X')), 0, 1, ssm3},
      {"ssm: 2^27 terms", call_ssm(std::string(27, 'X') + "0101"), 0, 1, ssm3},
      {"ssm: 2^26 terms of 32 bytes", call_ssm(wide_cube), 0, 1, ssm3},
      {"reduce first removal",
       [&] {
         // 000 and 100 of `list` are both in the second set: two removals, hence points 1 and 2.
         reduce(list, make_minterm_array(3, {"100", "000"}), 0);
       },
       1, 1, reduce1},
      {"reduce second removal",
       [&] {
         reduce(list, make_minterm_array(3, {"100", "000"}), 0);
       },
       2, 1, reduce1},
      {"reduce: nothing removed", [&] { reduce(list, make_minterm_array(3, {"111"}), 0); }, 1, 0, ""},
      {"indexed reduce, tenth removal", [&] { reduce(ten, big, 7); }, 10, 1, reduce1},
      {"indexed reduce: ten removals only", [&] { reduce(ten, big, 7); }, 11, 0, ""},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", point " + std::to_string(c.k));
    // A child process lets the failing point end that process alone and exposes its exit status
    // and output.
    const testing::ChildResult r = testing::run_in_child([&] {
      set_failing_alloc_point(c.k);
      c.call();
    });
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace brevot
