// \brief The library's one pool: independent pieces of work shared by as many
// threads as the caller asks for (`Params::threads`), the calling thread
// among them. Nothing in the library starts a thread otherwise.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace brevot::runtime {

/// Calls `body(i)` for every i < `count` on up to `threads` threads (the
/// calling one included; 0 counts as 1). Pieces are taken in order as
/// threads come free. The first exception a piece throws, in the order of
/// the pieces, is thrown again once all threads are done.
template <class Body>
void for_each_index(std::size_t count, unsigned threads, Body&& body) {
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(count);
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        body(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(count, std::max(1u, threads)) - (count == 0 ? 0 : 1);
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // a thread refused (a process limit): fewer threads do the work
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : failures) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace brevot::runtime
