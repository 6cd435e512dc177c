// \brief Memory accounting and allocation points.
//
// Every block the program keeps is allocated through `TrackedAllocator`, so
// `held_bytes()` is the number of bytes our own blocks hold at any moment.
// The free-memory figure `coreleft()` is a fixed ceiling minus that number;
// the run report shows how far it fell below its level at the start of a run
// (`mem1` - `mem2`): the largest growth of the bytes held during the run.
// `mem2` is sampled by `exist`, by the reader at every candidate minterm, and
// by the heuristics once their working state is built and at every cube they
// accept, which are the moments the bytes held are largest.
//
// An allocation point is a place where the program asks for memory and, if
// none is left, ends with the two lines of that place. `alloc_point` counts
// them; a test build can make the k-th point fail (environment variable
// BREVOT_TEST_FAIL_ALLOC=k) or list them (BREVOT_TEST_TRACE_ALLOC=1, one
// line per point on standard error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "terms/fatal.hpp"

namespace brevot {

namespace detail {
extern std::size_t g_held;
extern std::size_t g_peak;
extern std::uint32_t g_mem2;
extern std::uint64_t g_points;
extern std::uint64_t g_fail_at;
extern bool g_trace;
void trace_point(std::string_view text);
}  // namespace detail

/// Bytes held by the program's own blocks right now.
inline std::size_t held_bytes() { return detail::g_held; }

/// Largest `held_bytes()` since the last `reset_peak_bytes()`.
inline std::size_t peak_bytes() { return detail::g_peak; }
inline void reset_peak_bytes() { detail::g_peak = detail::g_held; }

/// Free memory as the platform would report it: a fixed ceiling minus the
/// bytes held, as a 32-bit figure.
inline std::uint32_t coreleft() {
  constexpr std::size_t ceiling = 0xFFFFFFFFu;
  return detail::g_held >= ceiling ? 0u : static_cast<std::uint32_t>(ceiling - detail::g_held);
}

/// The free-memory low-water mark of the current run.
inline std::uint32_t& mem2 = detail::g_mem2;

/// Lowers `mem2` to the current free memory; called by every membership test.
inline void sample_memory() {
  const std::uint32_t now = coreleft();
  if (now < detail::g_mem2) {
    detail::g_mem2 = now;
  }
}

/// Reads the test-only fault injection settings from the environment.
void init_alloc_points_from_env();
/// Sets the fault injection directly (tests): 0 disables it.
void set_failing_alloc_point(std::uint64_t k);
std::uint64_t alloc_points_so_far();

/// An allocation point: `text` holds the lines printed when it fails.
inline void alloc_point(std::string_view text) {
  ++detail::g_points;
  if (detail::g_trace) [[unlikely]] {
    detail::trace_point(text);
  }
  if (detail::g_points == detail::g_fail_at) [[unlikely]] {
    fatal(text);
  }
}

/// The same, for a point whose message carries run values (built only when
/// the point fails).
template <class MakeText>
inline void alloc_point_with(std::string_view traced, MakeText&& make_text) {
  ++detail::g_points;
  if (detail::g_trace) [[unlikely]] {
    detail::trace_point(traced);
  }
  if (detail::g_points == detail::g_fail_at) [[unlikely]] {
    const std::string text = make_text();
    fatal(text);
  }
}

/// Allocator that keeps `held_bytes()` up to date.
template <class T>
struct TrackedAllocator {
  using value_type = T;
  TrackedAllocator() noexcept = default;
  template <class U>
  TrackedAllocator(const TrackedAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    T* p = std::allocator<T>{}.allocate(count);
    detail::g_held += count * sizeof(T);
    if (detail::g_held > detail::g_peak) detail::g_peak = detail::g_held;
    return p;
  }
  void deallocate(T* p, std::size_t count) noexcept {
    detail::g_held -= count * sizeof(T);
    std::allocator<T>{}.deallocate(p, count);
  }
  template <class U>
  bool operator==(const TrackedAllocator<U>&) const noexcept {
    return true;
  }
};

/// A vector whose bytes count as held by the program.
template <class T>
using TrackedVector = std::vector<T, TrackedAllocator<T>>;

}  // namespace brevot
