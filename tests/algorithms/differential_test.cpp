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
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "algorithms/cuvant.hpp"
#include "reference/random_problem.hpp"
#include "reference/reference.hpp"
#include "terms/block.hpp"

namespace brevot {
namespace {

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

std::string packed(const std::uint8_t* term, unsigned nspm) {
  return std::string(reinterpret_cast<const char*>(term), nspm);
}

std::unordered_set<std::string> term_set(const Block& a) {
  std::unordered_set<std::string> out;
  for (std::size_t i = 0; i < a.count(); ++i) out.insert(packed(a.term(i), a.nspm()));
  return out;
}

// Why the cover `s` of the ON array `on` within the ON+DC array `ondc` is not
// a correct cover, or "" when it is: every ON minterm covered, every minterm of
// every cube in ON+DC, no cube twice, header n and byte 3 = 0.
std::string cover_fault(const Block& s, const Block& ondc, const Block& on) {
  const unsigned n = ondc.n();
  const unsigned nspm = ondc.nspm();
  if (s.n() != n) return "header byte 0 is " + std::to_string(s.n());
  if (s[3] != 0) return "header byte 3 is " + std::to_string(s[3]);
  if (s.size() != 4 + std::size_t{ncubes(s)} * n) return "block size does not match the cube count";
  const std::unordered_set<std::string> allowed = term_set(ondc);
  std::unordered_set<std::string> covered;
  std::set<std::string> seen;
  for (std::size_t k = 0; k < ncubes(s); ++k) {
    const std::string cube(s.cube(k));
    const std::string written = reversed(cube);
    if (!seen.insert(cube).second) return "cube " + written + " occurs twice";
    std::vector<unsigned> xs;
    std::vector<std::uint8_t> base(nspm, 0);
    for (unsigned i = 0; i < n; ++i) {
      if (cube[i] == 'X') {
        xs.push_back(i);
      } else if (cube[i] == '1') {
        base[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      } else if (cube[i] != '0') {
        return "cube " + written + " has a character other than 0, 1, X";
      }
    }
    if ((std::uint64_t{1} << std::min<std::size_t>(xs.size(), 63)) > allowed.size()) {
      return "cube " + written + " has more minterms than the ON+DC array";
    }
    for (std::uint64_t t = 0; t < (std::uint64_t{1} << xs.size()); ++t) {
      std::vector<std::uint8_t> m = base;
      for (std::size_t j = 0; j < xs.size(); ++j) {
        if ((t >> j) & 1u) m[xs[j] / 8] |= static_cast<std::uint8_t>(1u << (xs[j] % 8));
      }
      const std::string key = packed(m.data(), nspm);
      if (!allowed.count(key)) return "cube " + written + " takes the OFF minterm " + term_text(m.data(), n);
      covered.insert(key);
    }
  }
  for (std::size_t i = 0; i < on.count(); ++i) {
    if (!covered.count(packed(on.term(i), nspm)))
      return "ON minterm " + term_text(on.term(i), n) + " is not covered";
  }
  return "";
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

    for (int k = 0; k < 8 && reported < kMaxReported; ++k) {
      const char letter = static_cast<char>('A' + k);
      const Block fast = kHeuristics[k](arrays->ondc, arrays->on);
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
