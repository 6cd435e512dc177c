// The fast heuristics against the reference transcription on random problems
// of many shapes, and the correctness of every fast cover.
//
// A bounded campaign runs by default. BREVOT_DIFF_PROBLEMS=N runs N problems,
// BREVOT_DIFF_SEED=S changes the seed and BREVOT_DIFF_MINTERMS=M the rough
// number of ON minterms per problem (default 100; the reference is slow on
// large arrays). Problem i of a seed and size is always the same problem, and
// a failure prints its problem file text.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "algorithms/registry.hpp"
#include "model/block.hpp"
#include "reference/cover_check.hpp"
#include "reference/random_problem.hpp"
#include "reference/reference.hpp"
#include "support/blocks.hpp"

namespace brevot {
namespace {

using reference::cover_fault;

constexpr std::uint64_t kDefaultProblems = 3000;
constexpr std::uint64_t kDefaultSeed = 0x5EED0001;
// Rough number of ON minterms per problem: the reference scans linearly.
constexpr std::uint64_t kDefaultMinterms = 100;
// Failures reported in full before the campaign stops.
constexpr int kMaxReported = 5;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

std::string cover_text(const Block& s) {
  std::string out;
  for (const std::string& cube : cube_texts(s)) out += (out.empty() ? "" : " ") + cube;
  return out.empty() ? "(no cubes)" : out;
}

TEST(DifferentialTest, FastHeuristicsMatchReferenceAndCoverCorrectly) {
  const std::uint64_t problems = env_number("BREVOT_DIFF_PROBLEMS", kDefaultProblems);
  const std::uint64_t seed = env_number("BREVOT_DIFF_SEED", kDefaultSeed);
  const auto minterms = static_cast<unsigned>(env_number("BREVOT_DIFF_MINTERMS", kDefaultMinterms));
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t run = 0, skipped = 0, large = 0, with_dc = 0, cubes_compared = 0;
  int reported = 0;

  for (std::uint64_t index = 0; index < problems && reported < kMaxReported; ++index) {
    std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                      static_cast<std::uint32_t>(index)};
    std::mt19937_64 rng(seq);
    const reference::ProblemShape shape = reference::random_shape(rng, minterms);
    const reference::Problem problem = reference::random_problem(rng, shape);
    const std::string text = problem.text();
    const std::optional<reference::ProblemArrays> arrays = reference::read_problem(text);
    if (!arrays) {
      ++skipped;
      continue;
    }
    ++run;
    if (problem.n > 16) ++large;
    if (arrays->ondc.count() > arrays->on.count()) ++with_dc;

    static_assert(std::size(reference::kReferenceHeuristics) == 8);
    ASSERT_EQ(heuristic_table().size(), std::size(reference::kReferenceHeuristics));
    for (std::size_t k = 0; k < heuristic_table().size() && reported < kMaxReported; ++k) {
      const char letter = heuristic_table()[k].letter[0];
      const Block fast = heuristic_table()[k].run(arrays->ondc, arrays->on);
      const Block ref = reference::kReferenceHeuristics[k](arrays->ondc, arrays->on);
      const std::string fault = cover_fault(fast, arrays->ondc, arrays->on);
      const std::string ref_fault = cover_fault(ref, arrays->ondc, arrays->on);
      const bool same = cube_texts(fast) == cube_texts(ref) && fast.n() == ref.n();
      cubes_compared += ncubes(ref);
      if (same && fault.empty() && ref_fault.empty()) continue;
      ++reported;
      ADD_FAILURE() << "algorithm " << letter << ", seed " << seed << ", problem " << index << "\n"
                    << (fault.empty() ? "" : "fast cover is not correct: " + fault + "\n")
                    << (ref_fault.empty() ? "" : "reference cover is not correct: " + ref_fault + "\n")
                    << (same ? "" : "fast and reference covers differ\n") << "fast:      " << cover_text(fast)
                    << "\nreference: " << cover_text(ref) << "\nproblem file:\n"
                    << text;
    }
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "[ diff     ] seed %llu, size %u: %llu problems run (%llu with n > 16, %llu with don't-cares), "
      "%llu skipped (all-X cube), %llu reference cubes compared, %.1f s\n",
      static_cast<unsigned long long>(seed), minterms, static_cast<unsigned long long>(run),
      static_cast<unsigned long long>(large), static_cast<unsigned long long>(with_dc),
      static_cast<unsigned long long>(skipped), static_cast<unsigned long long>(cubes_compared), seconds);
  EXPECT_GT(run, problems / 2) << "most problems should reach the heuristics";
}

}  // namespace
}  // namespace brevot
