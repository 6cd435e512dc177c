// The pool: every piece runs once whatever the number of threads, a
// piece's exception reaches the caller after all threads are done, and calls
// inside pieces get only their share of the threads.
#include "runtime/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace brevot::runtime {
namespace {

TEST(ForEachIndex, RunsEveryPieceOnceOnAnyNumberOfThreads) {
  for (const unsigned threads : {0u, 1u, 3u, 16u}) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
      std::vector<std::atomic<int>> runs(count);
      for_each_index(count, threads, [&](std::size_t i) { ++runs[i]; });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i], 1) << threads << " threads, piece " << i;
    }
  }
}

TEST(ForEachIndex, ThrowsTheFirstPiecesExceptionAfterTheOthersRan) {
  std::atomic<int> ran{0};
  try {
    for_each_index(10, 4, [&](std::size_t i) {
      ++ran;
      if (i == 3 || i == 7) throw std::runtime_error("piece " + std::to_string(i));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 3");
  }
  EXPECT_EQ(ran, 10);
}

// What a call inside the pieces of calls of (count, threads) gets when it
// asks for 8 threads: the outer threads shared by the pieces running at once.
TEST(ForEachIndex, CallsInsidePiecesGetTheirShareOfTheThreads) {
  struct Case {
    std::vector<std::pair<std::size_t, unsigned>> outer;  // (count, threads), outermost first
    unsigned inner;
  };
  const std::vector<Case> cases = {
      {{}, 8},                // outside the pool: what is asked
      {{{1, 8}}, 8},          // one piece has all the threads
      {{{2, 8}}, 4},          // two pieces at once: half each
      {{{3, 8}}, 2},          // rounded down
      {{{100, 8}}, 1},        // more pieces than threads: one each
      {{{100, 1}}, 1},        // a call on one thread leaves none for its pieces
      {{{2, 8}, {2, 8}}, 2},  // a share of a share
      {{{1, 4}, {1, 8}}, 4},  // never more than the outer call had
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::vector<unsigned> seen;
    // Runs the calls of c.outer[level..] one inside the other; the innermost pieces look.
    auto nest = [&](auto& self, std::size_t level) -> void {
      if (level == c.outer.size()) {
        const unsigned threads = available_threads(8);
        const std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(threads);
        return;
      }
      for_each_index(c.outer[level].first, c.outer[level].second,
                     [&](std::size_t) { self(self, level + 1); });
    };
    nest(nest, 0);
    std::size_t pieces = 1;
    for (const auto& [count, threads] : c.outer) pieces *= count;
    ASSERT_EQ(seen.size(), pieces);
    for (const unsigned threads : seen)
      EXPECT_EQ(threads, c.inner) << c.outer.size() << " levels, the first ("
                                  << (c.outer.empty() ? 0 : c.outer[0].first) << ", "
                                  << (c.outer.empty() ? 0 : c.outer[0].second) << ")";
  }
  // The calling thread has all of them again afterwards.
  EXPECT_EQ(available_threads(8), 8u);
  EXPECT_EQ(available_threads(0), 1u);
}

// A piece left one thread runs the pieces of its own calls itself: the
// threads in use never exceed what the outermost call was given.
TEST(ForEachIndex, PiecesWithOneThreadStartNoMore) {
  std::atomic<int> elsewhere{0};
  for_each_index(4, 4, [&](std::size_t) {
    const std::thread::id mine = std::this_thread::get_id();
    for_each_index(32, 4, [&](std::size_t) {
      if (std::this_thread::get_id() != mine) ++elsewhere;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  });
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
}  // namespace brevot::runtime
