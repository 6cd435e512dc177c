// \brief The one pool: independent pieces of work shared by as many threads as
// the caller asks for (`Params::threads`, the command line's jobs), the
// calling thread among them or watching them. Nothing in the library starts
// a thread otherwise.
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

// The pieces, the threads that take them in order as they come free, and
// the exception of each piece that failed.
template <class Body>
class Pool {
 public:
  Pool(std::size_t count, Body& body) : count_(count), body_(body), failures_(count) {}

  // Takes pieces until none is left.
  void work() {
    for (std::size_t i; (i = next_.fetch_add(1)) < count_;) {
      try {
        body_(i);
      } catch (...) {
        failures_[i] = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      ++done_;
      changed_.notify_one();
    }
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
    for (const std::exception_ptr& e : failures_) {
      if (e) std::rethrow_exception(e);
    }
  }

 private:
  std::size_t count_;
  Body& body_;
  std::atomic<std::size_t> next_{0};
  std::vector<std::exception_ptr> failures_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t done_ = 0;
  std::vector<std::thread> pool_;
};

}  // namespace detail

/// Calls `body(i)` for every i < `count` on up to `threads` threads (the
/// calling one included; 0 counts as 1). Pieces are taken in order as
/// threads come free. The first exception a piece throws, in the order of
/// the pieces, is thrown again once all threads are done.
template <class Body>
void for_each_index(std::size_t count, unsigned threads, Body&& body) {
  detail::Pool<Body> pool(count, body);
  pool.start(std::min<std::size_t>(count, std::max(1u, threads)) - (count == 0 ? 0 : 1));
  pool.work();
  pool.finish();
}

/// The same on `threads` threads of their own (0 counts as 1) while the
/// calling thread reports: it calls `progress(done, count)` each time it
/// sees more pieces done, and once when all are. Only when no thread can be
/// started does it take the pieces itself, before its one report.
template <class Body, class Progress>
void for_each_index(std::size_t count, unsigned threads, Body&& body, Progress&& progress) {
  detail::Pool<Body> pool(count, body);
  if (pool.start(std::max<std::size_t>(1, std::min<std::size_t>(threads, count))) == 0) pool.work();
  pool.watch(progress);
  pool.finish();
}

}  // namespace brevot::runtime
