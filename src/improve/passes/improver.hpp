// \brief The improvement loop over minterm-level covers: the state the steps
// share (the function, the count of cubes over each ON minterm, the
// deadline) and the loop that composes them. Each step is defined in its own
// header beside this one; `improve/passes.hpp` brings them all in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "brevot/cube.hpp"
#include "improve/function.hpp"
#include "improve/set_cover.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

template <int W>
using CbList = std::vector<Cb<W>>;

template <int W>
Cost cost_of(const CbList<W>& f, unsigned n) {
  Cost c{f.size(), 0};
  for (const auto& x : f) c.literals += n - static_cast<unsigned>(x.free_count());
  return c;
}

/// Rows of at most this many partially redundant cubes go to the exact search.
inline constexpr std::uint64_t kIrredundantNodes = 20000;

template <int W>
class Improver {
 public:
  explicit Improver(const Function<W>& f, runtime::Deadline deadline = {})
      : f_(f), cnt_(f.on_count(), 0), deadline_(deadline) {
    for (unsigned v = 0; v < f.n(); ++v) all_.set(v);
  }

  /// The whole loop on a cover of the ON minterms by implicants. Once the
  /// deadline passes, the cheapest cover reached so far.
  CbList<W> improve(CbList<W> cover) {
    try {
      improve_in_place(cover);
    } catch (const runtime::Interrupted&) {
      std::fill(cnt_.begin(), cnt_.end(), 0u);  // the pass stopped left its counts
      out_of_time_ = true;
    }
    return cover;
  }

  /// True once the deadline cut an improvement short.
  bool out_of_time() const { return out_of_time_; }

  /// The loop of `improve`: `cover` is replaced only by the result of whole passes.
  void improve_in_place(CbList<W>& cover) {
    CbList<W> first = irredundant(expand(cover));
    cover = std::move(first);
    Cost cost = cost_of(cover, f_.n());
    bool shaken = false;  // the reversed reduction was tried since the last gain
    auto take = [&](CbList<W>& next) {
      Cost c = cost_of(next, f_.n());
      if (!(c < cost)) return false;
      cover = std::move(next);
      cost = c;
      return true;
    };
    for (;;) {
      CbList<W> next = irredundant(expand(reduce(cover, false)));
      if (take(next)) {
        shaken = false;
        continue;
      }
      next = last_gasp(cover);
      if (take(next)) {
        shaken = false;
        continue;
      }
      // Out of a local minimum: reduce the smallest cubes first, once.
      if (!shaken) {
        shaken = true;
        next = irredundant(expand(reduce(cover, true)));
        if (take(next)) continue;
      }
      return;
    }
  }

  /// The fixed variables of `c` that can each be raised alone.
  Bits<W> raisable(const Cb<W>& c) const;
  /// Raises literals of `c` (among `cand`) until it is prime, each time
  /// the one that leaves the most others raisable: a large prime.
  Cb<W> make_prime(Cb<W> c, Bits<W> cand) const;

  // The steps, one file each beside this one.
  CbList<W> expand(CbList<W> f);                 // expand.hpp
  CbList<W> irredundant(const CbList<W>& f);     // irredundant.hpp
  CbList<W> reduce(CbList<W> f, bool reversed);  // reduce.hpp
  CbList<W> last_gasp(const CbList<W>& f);       // last_gasp.hpp

 private:
  bool on(std::int32_t i) const { return i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count(); }
  void add(const Cb<W>& c, int d) {
    f_.walk(c, [&](std::int32_t i) {
      if (on(i)) cnt_[i] += d;
      return true;
    });
  }
  void count(const CbList<W>& f, int d, const std::vector<char>* skip = nullptr) {
    for (std::size_t j = 0; j < f.size(); ++j) {
      if (!skip || !(*skip)[j]) add(f[j], d);
    }
  }
  const Function<W>& f_;
  std::vector<std::uint32_t> cnt_;
  Bits<W> all_;
  runtime::Deadline deadline_;
  bool out_of_time_ = false;
};

}  // namespace brevot::improve
