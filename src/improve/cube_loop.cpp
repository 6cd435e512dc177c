// \brief The minimisation loop over multi-output cubes.
//
// Expand and irredundant make the start prime and irredundant; the essential
// primes are set aside (treated as don't-cares meanwhile); reduce, expand,
// irredundant repeat while the cost falls (reducing the smallest cubes first
// once the largest-first order stops), and last gasp tries once more each
// time they stop. The essential primes come back and the output parts
// are made sparse at the end. The best cover met is kept, so a deadline
// hands back a correct cover at any point.
#include "improve/cube_loop.hpp"

#include <algorithm>
#include <optional>
#include <thread>

#include "improve/cube_steps.hpp"
#include "improve/exact_rows.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"

namespace brevot::improve {

using cube_steps::Cost;
using cube_steps::cost_of;
using model::CubeSet;

CubeSet off_set(const CubeSet& on, const CubeSet& dc, const runtime::Deadline& d) {
  CubeSet u = on;
  u.append(dc);
  return model::complement(u, d);
}

namespace {

/// The OFF-set is computed only while every list of cubes its complement
/// builds stays below this many cubes, and a few times the size of ON + DC
/// (wide functions, whose OFF-set is huge, give up soon).
std::size_t off_set_bound(const CubeSet& on_dc) {
  return std::clamp<std::size_t>(8 * on_dc.size(), 1000, 20000);
}

/// What every run on one function shares: ON + DC, points sampled from it,
/// and the OFF-set when it is small enough to be worth it (beyond the bound
/// every raise is checked against ON + DC instead). Built in place: the
/// sampler and the space point into it.
struct Prepared {
  CubeSet on_dc, off;
  std::optional<cube_steps::PointSampler> sampler;
  cube_steps::Space space;

  Prepared(const FunctionSets& f, const runtime::Deadline& d) : on_dc(f.on) {
    on_dc.append(f.dc);
    space.on_dc = &on_dc;
    sampler.emplace(on_dc);
    space.sampler = &*sampler;
    if (!f.off.empty()) {
      space.off = &f.off;
    } else if (on_dc.empty() || !model::tautology(on_dc, d)) {
      // The plain recursion's small disjoint cubes first (expansion counts
      // OFF cubes, which they weigh more evenly); where they grow too many,
      // the merging complement, often far smaller.
      const std::size_t bound = off_set_bound(on_dc);
      if (model::bounded_complement(on_dc, bound, off, d) || model::complement(on_dc, bound, off, d))
        space.off = &off;
    } else {
      space.off = &f.off;
    }
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
};

/// The loop from `start`; `space` null: the OFF-set is still to be found.
CubeSet run_loop(const FunctionSets& f, const cube_steps::Space* shared, const CubeSet& start,
                 const LoopSettings& s) {
  const runtime::Deadline& d = s.deadline;
  const unsigned threads = s.threads == 0 ? 1 : s.threads;
  CubeSet best = start;
  Cost best_cost = cost_of(best);
  auto offer = [&](const CubeSet& g) {
    const Cost c = cost_of(g);
    if (c < best_cost) best = g, best_cost = c;
  };
  try {
    std::optional<Prepared> own;
    if (!shared) own.emplace(f, d);
    const cube_steps::Space& space = shared ? *shared : own->space;
    CubeSet F(start.shape());
    for (std::size_t i = 0; i < start.size(); ++i)
      if (!model::is_empty(start.shape(), start[i])) F.add(start[i]);
    cube_steps::expand(F, space, d);
    cube_steps::irredundant(F, f.dc, d, threads);
    offer(F);
    const CubeSet essential = cube_steps::take_essentials(F, f.dc, d, threads);
    CubeSet dc = f.dc;
    dc.append(essential);
    auto whole = [&] {
      CubeSet g = F;
      g.append(essential);
      return g;
    };
    // Reduce, expand, irredundant while the cost falls, the largest cubes
    // reduced first; when that stops, once with the smallest first.
    auto improve = [&](bool largest_first) {
      CubeSet g = F;
      cube_steps::reduce(g, dc, d, largest_first);
      cube_steps::expand(g, space, d);
      cube_steps::irredundant(g, dc, d, threads);
      if (!(cost_of(g) < cost_of(F))) return false;
      F = std::move(g);
      offer(whole());
      return true;
    };
    for (;;) {
      for (;;) {
        while (improve(true)) {
        }
        if (!improve(false)) break;
      }
      if (!cube_steps::last_gasp(F, dc, space, d, threads)) break;
      offer(whole());
    }
    CubeSet g = whole();
    cube_steps::make_sparse(g, f.dc, space, d);
    if (!(best_cost < cost_of(g))) best = std::move(g), best_cost = cost_of(best);
  } catch (const runtime::Interrupted&) {
  }
  return best;
}

}  // namespace

CubeSet minimise_cover(const FunctionSets& f, const CubeSet& start, const LoopSettings& s) {
  return run_loop(f, nullptr, start, s);
}

CubeSet best_cover(const FunctionSets& f, const std::vector<CubeSet>& starts, const LoopSettings& s) {
  if (starts.empty()) return minimise_cover(f, f.on, s);
  // The OFF-set is found once for all the starts.
  std::optional<Prepared> prepared;
  try {
    prepared.emplace(f, s.deadline);
  } catch (const runtime::Interrupted&) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < starts.size(); ++i)
      if (cost_of(starts[i]) < cost_of(starts[best])) best = i;
    return starts[best];
  }
  const cube_steps::Space* space = &prepared->space;
  std::vector<CubeSet> results(starts.size());
  if (s.threads > 1 && starts.size() > 1) {
    LoopSettings one = s;
    one.threads = 1;
    cube_steps::parallel_for(
        starts.size(), s.threads, [&](std::size_t i) { results[i] = run_loop(f, space, starts[i], one); }, 2);
  } else {
    for (std::size_t i = 0; i < starts.size(); ++i) results[i] = run_loop(f, space, starts[i], s);
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < results.size(); ++i)
    if (cost_of(results[i]) < cost_of(results[best])) best = i;
  // Where the exact search fits in a small budget of work, it may still
  // find fewer rows, or fewer literals.
  return fewer_rows(f, results[best], RowSearchLimits{}, s.deadline);
}

}  // namespace brevot::improve
