// The pool: every piece runs once whatever the number of threads, and a
// piece's exception reaches the caller after all threads are done.
#include "runtime/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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

}  // namespace
}  // namespace brevot::runtime
