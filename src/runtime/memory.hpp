// \brief Memory accounting and allocation points.
//
// Every block the program keeps is allocated through `TrackedAllocator`, so
// `held_bytes()` is the number of bytes our own blocks hold at any moment.
// The free-memory figure `coreleft()` is a fixed ceiling minus that number;
// the run report shows how far it fell below its level at the start of a run
// (`mem1` - `mem2`): the largest growth of the bytes held during the run.
// `mem2` is sampled by the reader at every candidate minterm, and
// by the heuristics once their working state is built and at every cube they
// accept, which are the moments the bytes held are largest.
//
// An allocation point is a place where the program asks for memory and, if
// none is left, fails with the message of that place (an `Error` of kind
// out_of_memory, its event's id and fields; the dialogue prints its lines and
// ends). Each point is a named event in the message table, so its text never
// depends on where the call stands. `alloc_point` counts them; a test build can make the k-th point fail
// (environment variable BREVOT_TEST_FAIL_ALLOC=k) or list them (BREVOT_TEST_TRACE_ALLOC=1, one line per point
// on standard error).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "brevot/error.hpp"

namespace brevot {

namespace detail {
// Per thread: a run belongs to the thread that does it, so runs in parallel
// keep their own figures.
extern thread_local constinit std::size_t g_held;
extern thread_local constinit std::size_t g_peak;
inline void count_allocated(std::size_t bytes) {
  g_held += bytes;
  if (g_held > g_peak) g_peak = g_held;
}
inline void count_freed(std::size_t bytes) { g_held -= bytes; }
extern thread_local constinit std::uint32_t g_mem2;
extern thread_local constinit std::uint64_t g_points;
extern thread_local constinit std::uint64_t g_fail_at;
extern thread_local constinit bool g_trace;
void trace_point(const Message& message);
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
inline std::uint32_t mem2() { return detail::g_mem2; }
/// Sets the low-water mark (at the start of a run).
inline void set_mem2(std::uint32_t value) { detail::g_mem2 = value; }

/// Lowers `mem2` to the current free memory; called where the bytes held are largest.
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

/// An allocation point: `event` is the message it fails with.
inline void alloc_point(MessageId event) {
  ++detail::g_points;
  if (detail::g_trace) [[unlikely]] {
    detail::trace_point(Message{event, {}});
  }
  if (detail::g_points == detail::g_fail_at) [[unlikely]] {
    throw Error(event);
  }
}

/// The same for an event with fields; a point a heuristic does not have
/// (`MessageId::none`) is no point.
inline void alloc_point(const Message& event) {
  if (!event.present()) return;
  ++detail::g_points;
  if (detail::g_trace) [[unlikely]] {
    detail::trace_point(event);
  }
  if (detail::g_points == detail::g_fail_at) [[unlikely]] {
    throw Error(event);
  }
}

/// The same, for a point whose failure carries run values (built only when
/// the point fails).
template <class MakeMessage>
inline void alloc_point_with(const Message& traced, MakeMessage&& make_message) {
  ++detail::g_points;
  if (detail::g_trace) [[unlikely]] {
    detail::trace_point(traced);
  }
  if (detail::g_points == detail::g_fail_at) [[unlikely]] {
    throw Error(make_message());
  }
}

/// Runs `body` as the region of the allocation point `event`: memory refused
/// by the system there (`std::bad_alloc`) fails with the message of that
/// point, as an injected failure does.
template <class Body>
inline decltype(auto) in_alloc_region(MessageId event, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    throw Error(event);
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
    detail::count_allocated(count * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t count) noexcept {
    detail::count_freed(count * sizeof(T));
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

/// A growable array of plain values whose bytes count as held by the
/// program; copies and fills are single memory operations, which matters for
/// the large arrays of a run.
template <class T>
class TrackedBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TrackedBuffer() = default;
  TrackedBuffer(const TrackedBuffer&) = delete;
  TrackedBuffer& operator=(const TrackedBuffer&) = delete;
  TrackedBuffer(TrackedBuffer&& o) noexcept { swap(o); }
  TrackedBuffer& operator=(TrackedBuffer&& o) noexcept {
    swap(o);
    return *this;
  }
  ~TrackedBuffer() {
    if (data_ != nullptr) {
      detail::count_freed(cap_ * sizeof(T));
      std::free(data_);
    }
  }
  void swap(TrackedBuffer& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(cap_, o.cap_);
  }

  void reserve(std::size_t cap) {
    if (cap <= cap_) return;
    T* p = static_cast<T*>(std::malloc(cap * sizeof(T)));
    if (p == nullptr) throw std::bad_alloc();
    if (size_ != 0) std::memcpy(p, data_, size_ * sizeof(T));
    std::free(data_);
    detail::count_allocated((cap - cap_) * sizeof(T));
    data_ = p;
    cap_ = cap;
  }
  /// Room for `count` elements, growing geometrically.
  void ensure(std::size_t count) {
    if (count > cap_) reserve(std::max({count, cap_ * 2, std::size_t{16}}));
  }
  /// Sets the size; new elements are left unset.
  void resize(std::size_t size) {
    if (size > cap_) reserve(std::max(size, cap_ + cap_ / 2));
    size_ = size;
  }
  void assign(std::size_t size, T value) {
    resize(size);
    std::fill_n(data_, size, value);
  }
  void append(const T* src, std::size_t count) {
    if (size_ + count > cap_) reserve(std::max({size_ + count, cap_ * 2, std::size_t{16}}));
    if (count != 0) std::memcpy(data_ + size_, src, count * sizeof(T));
    size_ += count;
  }
  void push_back(T value) {
    if (size_ == cap_) reserve(std::max(cap_ * 2, std::size_t{16}));
    data_[size_++] = value;
  }
  void clear() { size_ = 0; }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace brevot
