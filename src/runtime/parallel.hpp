// \brief The one pool: independent pieces of work shared by as many threads as
// the caller asks for (`Params::threads`, the command line's jobs), the
// calling thread among them or watching them. Nothing in the library starts
// a thread otherwise.
//
// A piece that asks the pool for threads of its own gets no more than its
// share of the threads of the call it runs in (their number over the pieces
// running at once, at least 1), so calls inside calls never start more
// threads than the outermost call was given.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brevot::runtime {

namespace detail {

// The threads the piece this thread runs may use; 0 outside every piece.
inline thread_local unsigned piece_threads = 0;

// The pieces, the threads that take them in order as they come free, and
// the exception of the first piece that failed.
template <class Body>
class Pool {
 public:
  // `share`: the threads each piece may use in turn. With `watched`, every
  // piece done is counted for `watch`.
  Pool(std::size_t count, Body& body, unsigned share, bool watched)
      : count_(count), body_(body), share_(share), watched_(watched) {}

  // Takes pieces until none is left.
  void work() {
    const unsigned outer = piece_threads;
    piece_threads = share_;
    for (std::size_t i; (i = next_.fetch_add(1)) < count_;) {
      try {
        body_(i);
      } catch (...) {
        fail(i, std::current_exception());
      }
      if (watched_) {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++done_;
        changed_.notify_one();
      }
    }
    piece_threads = outer;
  }

  // Starts up to `threads` threads on `work`; a thread refused (a process
  // limit) means fewer do the work. Returns how many started.
  std::size_t start(std::size_t threads) {
    pool_.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
      try {
        pool_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return pool_.size();
  }

  // Calls `progress(done, count)` whenever it sees more pieces done (it
  // looks at least every 100 ms) until all are, then once more.
  template <class Progress>
  void watch(Progress& progress) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t shown = static_cast<std::size_t>(-1);
    while (done_ < count_) {
      if (done_ != shown) {
        shown = done_;
        progress(done_, count_);
      }
      changed_.wait_for(lock, std::chrono::milliseconds(100));
    }
    progress(done_, count_);
  }

  // Waits for the threads, then throws the first failure in piece order.
  void finish() {
    for (std::thread& t : pool_) t.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void fail(std::size_t i, std::exception_ptr e) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || i < failed_piece_) failure_ = std::move(e), failed_piece_ = i;
  }

  std::size_t count_;
  Body& body_;
  unsigned share_;
  bool watched_;
  std::atomic<std::size_t> next_{0};
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::size_t failed_piece_ = 0;
  std::condition_variable changed_;
  std::size_t done_ = 0;
  std::vector<std::thread> pool_;
};

}  // namespace detail

/// The threads a call of `for_each_index` asking for `threads` (0 counts as
/// 1) gets on this thread: all of them outside the pool's pieces, inside a
/// piece no more than its share.
inline unsigned available_threads(unsigned threads) {
  threads = std::max(1u, threads);
  return detail::piece_threads == 0 ? threads : std::min(threads, detail::piece_threads);
}

/// Calls `body(i)` for every i < `count` on up to `threads` threads (the
/// calling one included; 0 counts as 1; see `available_threads`). Pieces are taken in order as
/// threads come free. The first exception a piece throws, in the order of
/// the pieces, is thrown again once all pieces have run.
template <class Body>
void for_each_index(std::size_t count, unsigned threads, Body&& body) {
  threads = available_threads(threads);
  const auto running = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(count, threads)));
  detail::Pool<Body> pool(count, body, std::max(1u, threads / running), false);
  pool.start(running - 1);
  pool.work();
  pool.finish();
}

/// The same on `threads` threads of their own (0 counts as 1) while the
/// calling thread reports: it calls `progress(done, count)` each time it
/// sees more pieces done, and once when all are. Only when no thread can be
/// started does it take the pieces itself, before its one report.
template <class Body, class Progress>
void for_each_index(std::size_t count, unsigned threads, Body&& body, Progress&& progress) {
  threads = available_threads(threads);
  const auto running = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(count, threads)));
  detail::Pool<Body> pool(count, body, std::max(1u, threads / running), true);
  if (pool.start(running) == 0) pool.work();
  pool.watch(progress);
  pool.finish();
}

}  // namespace brevot::runtime
