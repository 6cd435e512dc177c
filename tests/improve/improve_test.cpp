// \brief Best mode, exact mode and the lower bound: every cover verified,
// exact minima against hand-checked functions and brute force, best mode
// against the eight heuristics.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "brevot/brevot.hpp"
#include "reference/random_problem.hpp"
#include "runtime/deadline.hpp"

namespace brevot {
namespace {

// Builds a Problem of `n` variables from cube texts, each ON and DC string becoming one Cube in
// the given order.
Problem make(unsigned n, std::vector<std::string> on, std::vector<std::string> dc = {}) {
  Problem p;
  p.n = n;
  for (const auto& c : on) p.on.emplace_back(c);
  for (const auto& c : dc) p.dc.emplace_back(c);
  return p;
}

// The bound is checked with ASSERT so that the test returns before `*r.lower_bound` is read when
// no bound was given; a valid bound never exceeds the cube count of any correct cover.
void expect_valid(const Problem& p, const Result& r, const std::string& what) {
  Verification v = verify(p, r.cover);
  EXPECT_TRUE(v.ok) << what << ": " << v.fault;
  ASSERT_TRUE(r.lower_bound.has_value()) << what;
  EXPECT_LE(*r.lower_bound, r.cover.cubes.size()) << what;
}

// The minimum by brute force: the maximal implicants of ON + DC, then the
// fewest of them covering ON (n <= 5).
std::size_t brute_minimum(const Problem& p) {
  const unsigned n = p.n;
  // With n at most 5, `size` is at most 32, so each set of ON minterms fits one bit per minterm in
  // a 32-bit mask.
  const unsigned size = 1u << n;
  // Bit v of minterm m is the value of variable v, compared with `c.at(v)`; an 'X' position
  // accepts either value.
  auto minterms_of = [&](const Cube& c) {
    std::vector<unsigned> out;
    for (unsigned m = 0; m < size; ++m) {
      bool in = true;
      for (unsigned v = 0; v < n; ++v) {
        char x = c.at(v);
        if (x != 'X' && (x == '1') != (((m >> v) & 1u) != 0)) in = false;
      }
      if (in) out.push_back(m);
    }
    return out;
  };
  // `on` marks the ON minterms, while `ok` marks ON + DC, the minterms an implicant may touch.
  std::vector<char> on(size, 0), ok(size, 0);
  for (const Cube& c : p.on) {
    for (unsigned m : minterms_of(c)) on[m] = ok[m] = 1;
  }
  for (const Cube& c : p.dc) {
    for (unsigned m : minterms_of(c)) ok[m] = 1;
  }
  std::vector<Cube> implicants;
  // Every cube of n positions is enumerated: each position is 0, 1 or X, giving 3^n codes (243 for
  // n = 5).
  unsigned total = 1;
  for (unsigned v = 0; v < n; ++v) total *= 3;
  for (unsigned code = 0; code < total; ++code) {
    std::string text(n, 'X');
    // Base-3 digit v of `code` fills position n-1-v, so for n = 2 and code 5 the digits 2 then 1
    // give "1X".
    for (unsigned v = 0, k = code; v < n; ++v, k /= 3) text[n - 1 - v] = "01X"[k % 3];
    Cube c(text);
    bool imp = true;
    for (unsigned m : minterms_of(c)) imp &= ok[m] != 0;
    if (imp) implicants.push_back(c);
  }
  std::vector<std::uint32_t> masks;  // the ON minterms of each prime
  for (const Cube& c : implicants) {
    bool prime = true;
    // A cube is prime when no other implicant contains it, which leaves only the maximal
    // implicants.
    for (const Cube& d : implicants) prime &= !(d != c && d.contains(c));
    if (!prime) continue;
    std::uint32_t mask = 0;
    for (unsigned m : minterms_of(c)) {
      if (on[m]) mask |= 1u << m;
    }
    // Primes touching only DC minterms are left out because they can never help to cover ON.
    if (mask) masks.push_back(mask);
  }
  std::uint32_t want = 0;
  for (unsigned m = 0; m < size; ++m) {
    if (on[m]) want |= 1u << m;
  }
  // An empty ON-set needs no cubes, and returning here keeps the search below from looking for a
  // union equal to 0.
  if (want == 0) return 0;
  // A breadth-first search over unions: `level` holds every distinct ON set reachable with k-1
  // primes, so the first k whose union equals `want` is the minimum. The loop ends because every
  // ON minterm lies in some prime.
  std::vector<std::uint32_t> level = {0};  // the sets covered by k primes
  for (std::size_t k = 1;; ++k) {
    std::vector<std::uint32_t> next;
    for (std::uint32_t s : level) {
      for (std::uint32_t m : masks) {
        if ((s | m) == want) return k;
        next.push_back(s | m);
      }
    }
    // Sorting and removing duplicates keeps each level to distinct sets and stops it from growing
    // by a factor of `masks.size()` at every step.
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    level = std::move(next);
  }
}

struct Known {
  const char* what;
  Problem problem;
  std::size_t minimum;
};

TEST(ExactMode, ReachesAndProvesKnownMinima) {
  // The last two rows use 200 and 70 variables, far beyond brute force, so their minima are fixed
  // by hand.
  const std::vector<Known> table = {
      {"one variable", make(2, {"01", "11"}), 1},
      {"parity of three", make(3, {"001", "010", "100", "111"}), 4},
      {"majority of three", make(3, {"011", "101", "110", "111"}), 3},
      {"cyclic, two minimum covers", make(3, {"000", "001", "011", "111", "110", "100"}), 3},
      {"all but one minterm", make(3, {"000", "001", "010", "011", "100", "101", "110"}), 3},
      {"a don't care joins two cubes", make(2, {"00"}, {"01"}), 1},
      {"don't cares give one large cube", make(4, {"0000", "0101", "0011"}, {"0XXX"}), 1},
      {"ON and DC overlap", make(3, {"00X", "111"}, {"0XX", "11X"}), 2},
      {"many variables, one free position", make(200, {std::string(199, '1') + "0", std::string(200, '1')}),
       1},
      {"two far minterms", make(70, {std::string(70, '0'), std::string(70, '1')}), 2},
  };
  for (const Known& k : table) {
    Result exact = minimise(k.problem, Algorithm::exact);
    expect_valid(k.problem, exact, k.what);
    EXPECT_EQ(exact.cover.cubes.size(), k.minimum) << k.what;
    EXPECT_TRUE(exact.proven_minimal) << k.what;
    EXPECT_EQ(*exact.lower_bound, k.minimum) << k.what;
    // The bound from `lower_bound` alone may be weaker than the one exact mode reports, so only
    // `<=` is required here.
    EXPECT_LE(lower_bound(k.problem), k.minimum) << k.what;
    Result best = minimise(k.problem, Algorithm::best);
    expect_valid(k.problem, best, k.what);
    // Best mode need not be minimal; it is only required never to go below the proven minimum.
    EXPECT_GE(best.cover.cubes.size(), k.minimum) << k.what;
  }
}

TEST(ExactMode, MatchesBruteForceOnRandomSmallFunctions) {
  std::mt19937_64 rng(9);
  for (int trial = 0; trial < 150; ++trial) {
    // n stays within 2..5, the range `brute_minimum` supports.
    unsigned n = 2 + static_cast<unsigned>(rng() % 4);
    Problem p;
    p.n = n;
    for (unsigned m = 0; m < (1u << n); ++m) {
      std::string text(n, '0');
      for (unsigned v = 0; v < n; ++v) text[n - 1 - v] = (m >> v) & 1u ? '1' : '0';
      // Each minterm is ON with chance 4 in 10, DC with chance 1 in 10, and otherwise OFF.
      unsigned roll = static_cast<unsigned>(rng() % 10);
      if (roll < 4)
        p.on.emplace_back(text);
      else if (roll < 5)
        p.dc.emplace_back(text);
    }
    // Functions without ON minterms are skipped.
    if (p.on.empty()) continue;
    std::string what = "trial " + std::to_string(trial);
    std::size_t minimum = brute_minimum(p);
    Result exact = minimise(p, Algorithm::exact);
    expect_valid(p, exact, what);
    EXPECT_EQ(exact.cover.cubes.size(), minimum) << what;
    EXPECT_TRUE(exact.proven_minimal) << what;
    EXPECT_LE(lower_bound(p), minimum) << what;
    Result best = minimise(p, Algorithm::best);
    expect_valid(p, best, what);
    EXPECT_LE(best.cover.cost(), minimise(p, Algorithm::all).cover.cost()) << what;
    // Exact mode's cover must cost no more than best mode's on these small functions.
    EXPECT_LE(exact.cover.cost(), best.cover.cost()) << what;
  }
}

// Several threads in exact mode at once (as the command line runs outputs):
// each cover is the brute-force minimum, marked proven, with its bound.
TEST(ExactMode, ConcurrentRunsMatchBruteForce) {
  std::mt19937_64 rng(31);
  std::vector<Problem> problems;
  std::vector<std::size_t> minima;
  // Ninety-six five-variable functions, each ON with chance 5 in 10 and DC with chance 1 in 10,
  // with minima found beforehand on this thread.
  while (problems.size() < 96) {
    Problem p;
    p.n = 5;
    for (unsigned m = 0; m < 32; ++m) {
      std::string text(5, '0');
      for (unsigned v = 0; v < 5; ++v) text[4 - v] = (m >> v) & 1u ? '1' : '0';
      const unsigned roll = static_cast<unsigned>(rng() % 10);
      if (roll < 5)
        p.on.emplace_back(text);
      else if (roll < 6)
        p.dc.emplace_back(text);
    }
    if (p.on.empty()) continue;
    minima.push_back(brute_minimum(p));
    problems.push_back(std::move(p));
  }
  // `results` is sized before the threads start, so each thread writes only its own slots and the
  // vector never reallocates while they run.
  std::vector<Result> results(problems.size());
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < 4; ++t) {
    // Thread t takes problems t, t+4, t+8 and so on, so no two threads share an index.
    pool.emplace_back([&, t] {
      for (std::size_t i = t; i < problems.size(); i += 4)
        results[i] = minimise(problems[i], Algorithm::exact);
    });
  }
  for (std::thread& t : pool) t.join();
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const std::string what = "function " + std::to_string(i);
    expect_valid(problems[i], results[i], what);
    EXPECT_EQ(results[i].cover.cubes.size(), minima[i]) << what;
    EXPECT_TRUE(results[i].proven_minimal) << what;
    EXPECT_EQ(*results[i].lower_bound, minima[i]) << what;
    // A sequential rerun must give the identical cover, so exact mode's result does not depend on
    // running alongside other threads.
    EXPECT_EQ(results[i].cover, minimise(problems[i], Algorithm::exact).cover) << what;
  }
}

TEST(BestMode, NeverWorseThanTheBestOfTheEight) {
  std::mt19937_64 rng(2026);
  for (int trial = 0; trial < 120; ++trial) {
    const reference::ProblemShape shape = reference::random_shape(rng, 400);
    // The random problem goes through its text form and `read_problem_file`, which also exercises
    // the reader.
    std::istringstream in(reference::random_problem(rng, shape).text());
    Problem p = read_problem_file(in, "random");
    std::string what = "trial " + std::to_string(trial) + " n " + std::to_string(p.n);
    Result all = minimise(p, Algorithm::all);
    Result best = minimise(p, Algorithm::best);
    expect_valid(p, best, what);
    EXPECT_LE(best.cover.cost(), all.cover.cost()) << what;
    // Best mode reports one run per heuristic, eight in all, each of which must carry an improved
    // cost.
    ASSERT_EQ(best.runs.size(), 8u) << what;
    for (std::size_t k = 0; k < 8; ++k) {
      // Each run keeps its heuristic's own cover, as `all` gives it, and the improved one apart.
      EXPECT_EQ(best.runs[k].cost, all.runs[k].cost) << what;
      ASSERT_TRUE(best.runs[k].improved) << what;
      EXPECT_LE(best.cover.cost(), *best.runs[k].improved) << what;
      EXPECT_LE(*best.runs[k].improved, best.runs[k].cost) << what;
    }
    // The cover is the cheapest improved one.
    EXPECT_EQ(best.cover.cost(),
              *std::min_element(best.runs.begin(), best.runs.end(),
                                [](const auto& x, const auto& y) { return *x.improved < *y.improved; })
                   ->improved)
        << what;
    EXPECT_LE(lower_bound(p), best.cover.cubes.size()) << what;
  }
}

Problem random_twelve() {
  // The fixed seed makes every call return the same twelve-variable problem, large enough that the
  // exact search takes time.
  std::mt19937_64 rng(77);
  reference::ProblemShape shape;
  shape.n = 12;
  shape.active = 12;
  shape.on_cubes = 600;
  shape.dc_cubes = 100;
  shape.x_rate = 0.1;
  shape.max_x = 2;
  std::istringstream in(reference::random_problem(rng, shape).text());
  return read_problem_file(in, "random");
}

TEST(ExactMode, OutOfTimeGivesTheFirstCoverAndAProvenBound) {
  const Problem p = random_twelve();
  Params none;
  // A zero limit is already spent when `minimise` starts.
  none.time_limit_seconds = 0.0;
  for (const Algorithm a : {Algorithm::best, Algorithm::exact}) {
    const Result hurried = minimise(p, a, none);
    expect_valid(p, hurried, std::string(name(a)) + " without time");
    // The limit bounds the whole call: only the first heuristic ran, nothing was improved.
    EXPECT_TRUE(hurried.out_of_time);
    EXPECT_EQ(hurried.runs.size(), 1u);
    // The hurried cover must equal the plain result of `Algorithm::a`; both lists are sorted
    // because only the set of cubes is compared.
    std::vector<Cube> got = hurried.cover.cubes, first = minimise(p, Algorithm::a).cover.cubes;
    std::sort(got.begin(), got.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(got, first);
    // Even when cut short, the cover is reported as minimal exactly when its size meets the bound.
    EXPECT_EQ(hurried.proven_minimal, *hurried.lower_bound == hurried.cover.cubes.size());
  }
  // With default Params the same problem is solved and proven within the limit.
  const Result exact = minimise(p, Algorithm::exact);
  expect_valid(p, exact, "default limit");
  EXPECT_TRUE(exact.proven_minimal);
  EXPECT_FALSE(exact.out_of_time);
}

// Limits too large to count are no limit (they once overflowed a count of
// nanoseconds and stopped the search at once).
TEST(ExactMode, HugeLimitsAreNoLimit) {
  const Problem p = random_twelve();
  // Best mode alone does not prove this problem minimal, so a limit treated as zero would show up
  // as a missing proof.
  ASSERT_FALSE(minimise(p, Algorithm::best).proven_minimal);  // the search has work to do
  // These limits are each too large to count in nanoseconds, and infinity is among them.
  for (const double limit : {1e10, 1e300, std::numeric_limits<double>::infinity()}) {
    Params params;
    params.time_limit_seconds = limit;
    const Result r = minimise(p, Algorithm::exact, params);
    EXPECT_TRUE(r.proven_minimal) << limit;
    EXPECT_FALSE(r.out_of_time) << limit;
  }
}

// Stopped at any moment (a deadline shared by the caller, its stop flag
// raised from another thread), best mode gives a correct cover; a run that
// was not stopped gives exactly the cover of an unlimited one.
TEST(BestMode, StoppedAnywhereGivesACorrectCover) {
  std::mt19937_64 rng(5);
  reference::ProblemShape shape;
  shape.n = 14;
  shape.active = 14;
  shape.on_cubes = 4000;
  shape.dc_cubes = 400;
  shape.x_rate = 0.05;
  shape.max_x = 1;
  std::istringstream in(reference::random_problem(rng, shape).text());
  const Problem p = read_problem_file(in, "random");
  const Result unlimited = minimise(p, Algorithm::best);
  bool cut = false;
  for (const int delay_us : {0, 500, 2000, 8000, 30000, 100000}) {
    // With no delay the flag is raised before `minimise` starts, so that run must be cut, which
    // guarantees that `cut` ends true.
    std::atomic<bool> stop{delay_us == 0};
    // The time limit is effectively endless, so only the stop flag can end the run.
    const runtime::Deadline deadline = runtime::Deadline::in_seconds(1e300, &stop);
    Params params;
    params.deadline = &deadline;
    std::thread raiser([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      stop = true;
    });
    const Result r = minimise(p, Algorithm::best, params);
    // The raiser is joined only after `minimise` returns, so for long delays it may set the flag
    // after a run that already finished uncut.
    raiser.join();
    const std::string what = "stopped after " + std::to_string(delay_us) + " us";
    expect_valid(p, r, what);
    if (r.out_of_time) {
      cut = true;
      // A cut run still returns a cover no dearer than the first heuristic's.
      EXPECT_LE(r.cover.cost(), r.runs.front().cost) << what;
    } else {
      // An uncut run must match the unlimited run exactly, so a stop that arrives late changes
      // nothing.
      EXPECT_EQ(r.cover, unlimited.cover) << what;
    }
    if (delay_us == 0) {
      EXPECT_TRUE(r.out_of_time);
    }
  }
  EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace brevot
