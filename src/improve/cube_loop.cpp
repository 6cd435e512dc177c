// \brief The minimisation loop over multi-output cubes.
//
// Expand and irredundant make the start prime and irredundant; the essential
// primes are set aside (treated as don't-cares meanwhile); reduce, expand,
// irredundant repeat while the cost falls (reducing the smallest cubes first
// once the largest-first order stops), and last gasp tries once more each
// time they stop; where asked, a pass reducing in a shuffled order then
// moves the cover elsewhere at no cost, within a bound on its work, or super
// gasp (every reduced cube grown into the primes it lies in) tries once more
// where last gasp stops. The essential primes come back and the output
// parts are made sparse at the end. The best cover met is kept, so a
// deadline hands back a correct cover at any point.
#include "improve/cube_loop.hpp"

#include <algorithm>
#include <optional>
#include <thread>

#include "improve/cube_steps.hpp"
#include "improve/exact_rows.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "runtime/parallel.hpp"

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

/// Cubes reduced in all by a run with shuffled passes: a bound on its work
/// that keeps large PLAs to a few passes more.
constexpr std::size_t kShuffledWork = 3000;
/// Shuffled passes that end at the same cost with other cubes, taken per run.
constexpr int kPlateauMoves = 3;
/// Passes with the cubes reduced in a shuffled order once the others stop.
constexpr std::uint64_t kShuffledPasses = 1;

/// True when `a` and `b` hold the same cubes, in any order.
bool same_cubes(const CubeSet& a, const CubeSet& b) {
  if (a.size() != b.size()) return false;
  auto sorted = [](const CubeSet& c) {
    std::vector<std::vector<model::Word>> v;
    v.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) v.emplace_back(c[i], c[i] + c.shape().words);
    std::sort(v.begin(), v.end());
    return v;
  };
  return sorted(a) == sorted(b);
}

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
  std::optional<cube_steps::OffColumns> columns;
  std::optional<cube_steps::CubeIndex> on_dc_index;
  cube_steps::EssentialPrimes essentials;
  cube_steps::Space space;
  /// `off` holds the plain recursion's disjoint cubes.
  bool disjoint_off = false;

  Prepared(const FunctionSets& f, const runtime::Deadline& d) : on_dc(f.on) {
    on_dc.append(f.dc);
    space.on_dc = &on_dc;
    space.essentials = &essentials;
    sampler.emplace(on_dc);
    space.sampler = &*sampler;
    if (!f.off.empty()) {
      space.off = &f.off;
    } else if (on_dc.empty() || !model::tautology(on_dc, d)) {
      // The plain recursion's small disjoint cubes first (expansion counts
      // OFF cubes, which they weigh more evenly); where they grow too many,
      // the merging complement, often far smaller.
      const std::size_t bound = off_set_bound(on_dc);
      if (model::bounded_complement(on_dc, bound, off, d)) {
        space.off = &off;
        disjoint_off = true;
      } else if (model::complement(on_dc, bound, off, d)) {
        space.off = &off;
      }
    } else {
      space.off = &f.off;
    }
    if (space.off) {
      columns.emplace(*space.off);
      space.off_columns = &*columns;
    } else {
      on_dc_index.emplace(on_dc, CubeSet(on_dc.shape()));
      space.on_dc_index = &*on_dc_index;
    }
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
};

/// The same space with the OFF-set cut by the merging complement instead,
/// when that takes fewer cubes than the disjoint ones of `p`.
struct MergedOff {
  CubeSet off;
  std::optional<cube_steps::OffColumns> columns;
  cube_steps::Space space;

  /// False, and nothing to use, when `p` has no disjoint OFF-set or the
  /// merging complement would need as many cubes.
  bool make(const Prepared& p, const runtime::Deadline& d) {
    if (!p.disjoint_off || p.off.size() < 2) return false;
    off = CubeSet(p.off.shape());
    if (!model::complement(p.on_dc, p.off.size() - 1, off, d)) return false;
    columns.emplace(off);
    space = p.space;
    space.off = &off;
    space.off_columns = &*columns;
    return true;
  }
};

/// How a run of the loop goes on where it stops.
enum class Run {
  plain,     ///< it ends there
  shuffled,  ///< passes reducing in a shuffled order once the others stop
  settled,   ///< the same from a cover the loop has already taken as far as
             ///< it goes: a shuffled pass first
  super,     ///< super gasp first and wherever last gasp stops; it ends
             ///< where super gasp finds nothing
};

/// The loop from `start`; `space` null: the OFF-set is still to be found.
CubeSet run_loop(const FunctionSets& f, const cube_steps::Space* shared, const CubeSet& start,
                 const LoopSettings& s, Run run) {
  const bool shuffled = run == Run::shuffled || run == Run::settled;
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
    const CubeSet essential = cube_steps::take_essentials(F, f.dc, d, threads, space.essentials);
    CubeSet dc = f.dc;
    dc.append(essential);
    auto whole = [&] {
      CubeSet g = F;
      g.append(essential);
      return g;
    };
    // Reduce, expand, irredundant while the cost falls, the largest cubes
    // reduced first; when that stops, once with the smallest first. Where
    // `plateau`, a pass that ends at the same cost with other cubes is taken
    // too (a few times in all): the next passes start from elsewhere.
    int plateau_moves = 0;
    std::size_t work = 0;  // cubes reduced so far, when bounded
    auto improve = [&](bool largest_first, std::uint64_t shuffle = 0, bool plateau = false) {
      if (shuffled) {
        if (work >= kShuffledWork) return false;
        work += F.size();
      }
      CubeSet g = F;
      cube_steps::reduce(g, dc, d, largest_first, shuffle);
      cube_steps::expand(g, space, d);
      cube_steps::irredundant(g, dc, d, threads);
      const Cost was = cost_of(F), now = cost_of(g);
      if (was < now) return false;
      if (!(now < was)) {
        if (!plateau || plateau_moves >= kPlateauMoves || same_cubes(g, F)) return false;
        ++plateau_moves;
        F = std::move(g);
        return true;
      }
      F = std::move(g);
      offer(whole());
      return true;
    };
    // A settled cover skips the passes and last gasp the first time round.
    bool settled = run == Run::settled || run == Run::super;
    for (;;) {
      for (; !settled;) {
        while (improve(true)) {
        }
        if (!improve(false)) break;
      }
      if (!settled && cube_steps::last_gasp(F, dc, space, d, threads)) {
        offer(whole());
        continue;
      }
      if (run == Run::super && cube_steps::super_gasp(F, dc, space, d, threads)) {
        settled = false;
        offer(whole());
        continue;
      }
      settled = false;
      // Stuck (the best cover so far is kept): the cubes reduced once in a
      // fixed shuffled order, taken when it changes the cubes at no cost.
      bool moved = false;
      for (std::uint64_t r = 1; shuffled && r <= kShuffledPasses && !moved; ++r)
        moved = improve(true, r, true);
      if (!moved) break;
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
  return run_loop(f, nullptr, start, s, Run::plain);
}

CubeSet best_cover(const FunctionSets& f, const std::vector<CubeSet>& starts, const LoopSettings& s) {
  if (starts.empty()) return best_cover(f, {f.on}, s);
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
  // Expansion picks its primes by counts of OFF cubes, so how the OFF-set
  // is cut steers it: where the merging complement cuts it into fewer cubes,
  // the first start expands against those, the others against the disjoint
  // ones, and the better result is kept.
  MergedOff merged;
  bool use_merged = false;
  if (starts.size() > 1) {
    try {
      use_merged = merged.make(*prepared, s.deadline);
    } catch (const runtime::Interrupted&) {
      // Out of time: every start keeps the disjoint cubes.
    }
  }
  auto space_of = [&](std::size_t i) { return i == 0 && use_merged ? &merged.space : &prepared->space; };
  std::vector<CubeSet> results(starts.size());
  // The starts share the threads; each run's steps get its share.
  runtime::for_each_index(starts.size(), s.threads, [&](std::size_t i) {
    results[i] = run_loop(f, space_of(i), starts[i], s, Run::plain);
  });
  // Each start's cover taken further by shuffled passes: the loop stops in
  // other places from other starts, and the passes move each elsewhere. The
  // best (the earliest on a tie) goes through the loop once more first; the
  // others start with their shuffled pass, a cheaper run. A cover met before
  // is not taken again.
  std::size_t first = 0;
  for (std::size_t i = 1; i < results.size(); ++i)
    if (cost_of(results[i]) < cost_of(results[first])) first = i;
  std::vector<char> fresh(results.size(), 1);
  for (std::size_t i = 1; i < results.size(); ++i)
    for (std::size_t j = 0; j < i && fresh[i]; ++j)
      fresh[i] = !(fresh[j] && same_cubes(results[i], results[j]));
  std::vector<std::size_t> further;
  for (std::size_t i = 0; i < results.size(); ++i)
    if (fresh[i]) further.push_back(i);
  runtime::for_each_index(further.size(), s.threads, [&](std::size_t q) {
    const std::size_t i = further[q];
    results[i] = run_loop(f, space_of(i), results[i], s, i == first ? Run::shuffled : Run::settled);
  });
  std::size_t best = further.front();
  for (std::size_t i : further)
    if (cost_of(results[i]) < cost_of(results[best])) best = i;
  // Super gasp on the cheapest cover as it is (its essential primes in it,
  // its outputs sparse); where that lowers the cost, the loop goes on from
  // there with super gasp wherever last gasp stops.
  CubeSet probe = results[best];
  bool lower = false;
  try {
    lower = cube_steps::super_gasp(probe, f.dc, *space_of(best), s.deadline, s.threads);
  } catch (const runtime::Interrupted&) {
  }
  if (lower) results[best] = run_loop(f, space_of(best), probe, s, Run::super);
  // The loop once more from there with expansion raising outputs before
  // inputs where it has to choose (of one output, the same loop again): its
  // primes feed more outputs, and it stops elsewhere, often on fewer rows
  // where outputs share many. Where that lowers the cost, super gasp once
  // more on its cover.
  if (f.on.shape().outputs > 1) {
    cube_steps::Space outputs_first = *space_of(best);
    outputs_first.outputs_first = true;
    CubeSet g = run_loop(f, &outputs_first, results[best], s, Run::plain);
    if (cost_of(g) < cost_of(results[best])) {
      try {
        if (cube_steps::super_gasp(g, f.dc, outputs_first, s.deadline, s.threads)) {
          CubeSet sparse = g;
          cube_steps::make_sparse(sparse, f.dc, *space_of(best), s.deadline);
          g = std::move(sparse);
        }
      } catch (const runtime::Interrupted&) {
        // The cover as far as it got.
      }
      results[best] = std::move(g);
    }
  }
  // Where the exact search fits in a small budget of work, it may still
  // find fewer rows, or fewer literals.
  return fewer_rows(f, results[best], RowSearchLimits{}, s.deadline);
}

}  // namespace brevot::improve
