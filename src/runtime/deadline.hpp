// \brief When long work must stop: a point in time and a flag another thread
// may raise (a stop button, a caller giving up).
//
// Long loops call `check()` now and then; it throws `Interrupted` once the
// deadline has passed or a stop was asked for. The work that catches it
// hands back the best result it has so far.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace brevot::runtime {

/// Thrown by `Deadline::check` when time is up or a stop was asked for.
struct Interrupted {};

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  /// No limit.
  Deadline() = default;
  /// `seconds` from now; a value too large to count (or infinite) means no limit.
  static Deadline in_seconds(double seconds, const std::atomic<bool>* stop = nullptr) {
    Deadline d;
    d.stop_ = stop;
    // Far beyond any run: treated as no limit rather than overflowing a count of nanoseconds.
    if (std::isfinite(seconds) && seconds < 1e7) {
      d.limited_ = true;
      d.at_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds < 0 ? 0.0 : seconds));
    }
    return d;
  }

  bool limited() const { return limited_; }
  Clock::time_point at() const { return limited_ ? at_ : Clock::time_point::max(); }
  /// Seconds left (infinity when unlimited; 0 once passed).
  double seconds_left() const {
    if (!limited_) return std::numeric_limits<double>::infinity();
    const double s = std::chrono::duration<double>(at_ - Clock::now()).count();
    return s > 0 ? s : 0.0;
  }
  /// The same stop flag and a point `fraction` of the time left from now
  /// (no limit stays no limit): a share of the time for one step.
  Deadline share(double fraction) const {
    Deadline d = *this;
    if (limited_) {
      d.at_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds_left() * fraction));
    }
    return d;
  }
  /// True once the deadline has passed or a stop was asked for.
  bool passed() const {
    if (stop_ && stop_->load(std::memory_order_relaxed)) return true;
    return limited_ && Clock::now() >= at_;
  }
  /// Throws `Interrupted` when `passed()`.
  void check() const {
    if (passed()) throw Interrupted{};
  }

 private:
  bool limited_ = false;
  Clock::time_point at_{};
  const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace brevot::runtime
