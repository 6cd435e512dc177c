// \brief Minimisation of a whole PLA: every output by the single-output
// pipeline where it fits, and for `best` the outputs together by the
// cube-level engine, so that rows feed several outputs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "algorithms/pla_minimise.hpp"
#include "brevot/error.hpp"
#include "brevot/minimise.hpp"
#include "brevot/pla.hpp"
#include "improve/cube_loop.hpp"
#include "improve/exact_rows.hpp"
#include "io/pla_access.hpp"
#include "model/algebra.hpp"
#include "model/convert.hpp"
#include "runtime/deadline.hpp"

namespace brevot {

namespace {

// Output k's cover as rows of the PLA's shape feeding output k alone.
void add_output_rows(model::CubeSet& rows, const Cover& cover, unsigned k) {
  for (const Cube& c : cover.cubes) {
    model::Word* w = model::add(rows, c);
    const model::Shape& s = rows.shape();
    for (unsigned i = s.input_words; i < s.words; ++i) w[i] = 0;
    model::set_output(s, w, k, true);
  }
}

bool cheaper(const model::CubeSet& a, const model::CubeSet& b) {
  return a.size() != b.size() ? a.size() < b.size() : a.literals() < b.literals();
}

improve::FunctionSets function_sets(const Pla& pla) {
  improve::FunctionSets f;
  f.on = cubes(pla.on);
  f.dc = cubes(pla.dc);
  if (!pla.off.empty()) f.off = cubes(pla.off);
  return f;
}

}  // namespace

namespace {

std::string too_many_inputs(unsigned n) {
  return std::to_string(n) + " inputs, more than the heuristics' 255";
}

}  // namespace

std::string past_heuristic_limits(const Problem& p) {
  if (p.n > kMaxVariables) return too_many_inputs(p.n);
  if (p.on.size() > kMaxMinterms || p.dc.size() > kMaxMinterms)
    return "more than the heuristics' 65535 minterms";
  return {};
}

std::string past_heuristic_limits(const Pla& pla, unsigned k) {
  if (pla.inputs > kMaxVariables) return too_many_inputs(pla.inputs);
  return past_heuristic_limits(pla.problem(k));
}

std::optional<std::size_t> output_lower_bound(const Pla& pla, unsigned k) {
  if (pla.inputs > kMaxVariables) return std::nullopt;
  const Problem problem = pla.problem(k);
  if (!past_heuristic_limits(problem).empty()) return std::nullopt;
  try {
    return lower_bound(problem);
  } catch (const Error& e) {
    // More minterms than the heuristics take (an output the engine started).
    if (e.kind() != Error::Kind::limit) throw;
    return std::nullopt;
  }
}

namespace {

// Output k on its own by the cube-level engine, from its ON cubes.
Result cube_level_output(const Pla& pla, unsigned k, Algorithm algorithm, const Params& params) {
  Result result;
  improve::FunctionSets f;
  f.on = model::output_function(cubes(pla.on), k);
  f.dc = model::output_function(cubes(pla.dc), k);
  model::CubeSet start = f.on;
  model::remove_contained(start);
  result.algorithm = algorithm;
  if (params.deadline && params.deadline->passed()) {
    // Not started by the deadline: the output keeps its own rows, and the
    // engine's setup (its OFF-set, a complement) is not paid for.
    result.cover = model::to_cover(start, 0);
    result.out_of_time = true;
    return result;
  }
  improve::LoopSettings loop;
  if (params.deadline) loop.deadline = *params.deadline;
  loop.threads = params.threads;
  result.cover = model::to_cover(improve::minimise_cover(f, start, loop), 0);
  result.algorithm = algorithm;
  return result;
}

// ON and DC minterms of output k, counted with overlaps (never more than
// the whole input space).
double minterms_of(const Pla& pla, unsigned k) {
  double size = 0;
  for (const PlaCover* cover : {&pla.on, &pla.dc}) {
    const model::CubeSet& set = cubes(*cover);
    const model::Shape& s = set.shape();
    for (std::size_t i = 0; i < set.size(); ++i)
      if (model::output(s, set[i], k))
        size += std::ldexp(1.0, static_cast<int>(s.inputs - model::literals(s, set[i])));
  }
  return std::min(size, std::ldexp(1.0, static_cast<int>(std::min(pla.inputs, 1000u))));
}

/// Up to this many ON and DC minterms an output's start in best mode comes
/// from the eight heuristics (a quarter as many past 16 inputs, where their
/// arrays grow wider); beyond, building their minterm arrays costs more than
/// the cube-level engine takes.
constexpr double kHeuristicStartMinterms = 16384;

// Whether output k is small enough for the eight heuristics' best to be its
// start in best mode.
bool small_output(const Pla& pla, unsigned k) {
  return minterms_of(pla, k) <= (pla.inputs <= 16 ? kHeuristicStartMinterms : kHeuristicStartMinterms / 4);
}

/// Past 1,024 minterms, an output starts from the eight heuristics only
/// while it has at most this many minterms a row of the PLA. With few rows
/// and large outputs, the heuristics' minterm arrays cost several times the
/// whole joint run (al2: 47 outputs of up to 8,000 minterms on 103 rows;
/// t481: one output, 481 rows), and on the example PLAs their covers were
/// no better starts there than the engine's own.
constexpr double kHeuristicStartMintermsPerRow = 16;

// Whether output k starts from the eight heuristics in best mode: it is
// small, and not large for the PLA's rows.
bool heuristic_start(const Pla& pla, unsigned k) {
  if (!small_output(pla, k)) return false;
  const double rows = static_cast<double>(cubes(pla.on).size());
  return minterms_of(pla, k) <= std::max(1024.0, kHeuristicStartMintermsPerRow * rows);
}

}  // namespace

PlaOutputResult minimise_output(const Pla& pla, unsigned k, Algorithm algorithm, const Params& params,
                                Minimiser minimiser) {
  PlaOutputResult r;
  // Past the heuristics' inputs the output's function is never built.
  std::optional<Problem> problem;
  if (pla.inputs > kMaxVariables) {
    r.cube_level = too_many_inputs(pla.inputs);
  } else {
    problem = pla.problem(k);
    r.cube_level = past_heuristic_limits(*problem);
  }
  if (r.cube_level.empty()) {
    try {
      r.result = minimiser(*problem, algorithm, params);
      return r;
    } catch (const Error& e) {
      if (e.kind() != Error::Kind::limit) throw;
      r.cube_level = "more than the heuristics' 65535 minterms";
    }
  }
  r.result = cube_level_output(pla, k, algorithm, params);
  return r;
}

PlaOutputResult joint_start(const Pla& pla, unsigned k, const Params& params, Minimiser minimiser) {
  // A PLA of one output shares no rows: its own best-mode cover (the eight
  // heuristics, each improved) is where the joint run starts where the
  // heuristics' start fits; `best_joint_cover` adds the other starts.
  if (heuristic_start(pla, k))
    return minimise_output(pla, k, pla.outputs == 1 ? Algorithm::best : Algorithm::all, params, minimiser);
  // Beyond the heuristics' limits or not: the engine starts it either way.
  PlaOutputResult r;
  r.cube_start = true;
  r.result = cube_level_output(pla, k, Algorithm::all, params);
  return r;
}

OwnRows::OwnRows(const Pla& pla) : pla_(pla) {
  const model::CubeSet& on = cubes(pla.on);
  const model::Shape& s = on.shape();
  // Beyond this many pairs of rows, every output's rows are sifted instead.
  constexpr std::size_t kMostPairs = std::size_t{1} << 22;
  if (on.size() * on.size() > kMostPairs) return;
  sift_all_ = false;
  for (std::size_t i = 0; i < on.size() && !sift_all_; ++i)
    for (std::size_t j = 0; j < on.size() && !sift_all_; ++j) {
      bool inside = i != j;  // equal rows lie in each other
      for (unsigned w = 0; w < s.input_words && inside; ++w) inside = (on[i][w] & ~on[j][w]) == 0;
      if (!inside) continue;
      pairs_.emplace_back(i, j);
      sift_all_ = pairs_.size() > on.size();
    }
}

model::CubeSet OwnRows::operator()(unsigned k) const {
  model::CubeSet on = model::output_function(cubes(pla_.on), k);
  const model::CubeSet& rows = cubes(pla_.on);
  const model::Shape& s = rows.shape();
  bool sift = sift_all_;
  for (std::size_t p = 0; p < pairs_.size() && !sift; ++p)
    sift = model::output(s, rows[pairs_[p].first], k) && model::output(s, rows[pairs_[p].second], k);
  if (sift) model::remove_contained(on);
  return on;
}

PlaOutputResult output_rows(const Pla& pla, unsigned k) {
  PlaOutputResult r;
  model::CubeSet on = model::output_function(cubes(pla.on), k);
  model::remove_contained(on);
  r.result.cover = model::to_cover(on, 0);
  r.result.algorithm = Algorithm::all;
  r.result.out_of_time = true;
  return r;
}

namespace {

// Best mode on all outputs together from the PLA's own rows and, unless
// null, from `merged` (the per-output covers joined).
PlaCover best_joint(const Pla& pla, const model::CubeSet* merged, const Params& params, bool& out_of_time) {
  improve::FunctionSets f;
  f.on = cubes(pla.on);
  f.dc = cubes(pla.dc);
  if (!pla.off.empty()) f.off = cubes(pla.off);
  model::CubeSet rows = f.on;
  model::remove_contained(rows);
  improve::LoopSettings loop;
  if (params.deadline) loop.deadline = *params.deadline;
  loop.threads = params.threads;
  if (!merged) {
    model::CubeSet best = improve::best_cover(f, {rows}, loop);
    out_of_time = loop.deadline.passed();
    return pla_cover(std::move(best));
  }
  std::vector<model::CubeSet> starts{*merged};
  // A PLA of one output starts from its best-mode cover (`joint_start`),
  // and while it is small also from the eight heuristics' best cover as it
  // is: the loop often ends elsewhere from there.
  if (pla.outputs == 1 && heuristic_start(pla, 0) && !loop.deadline.passed() &&
      past_heuristic_limits(pla.problem(0)).empty()) {
    model::CubeSet all(model::Shape(pla.inputs, pla.outputs));
    add_output_rows(all, minimise_output(pla, 0, Algorithm::all, params).result.cover, 0);
    starts.push_back(std::move(all));
  }
  starts.push_back(rows);
  model::CubeSet best = improve::best_cover(f, starts, loop);
  if (cheaper(*merged, best)) best = *merged;
  out_of_time = loop.deadline.passed();
  return pla_cover(std::move(best));
}

}  // namespace

PlaCover best_joint_cover(const Pla& pla, const std::vector<Cover>& per_output, const Params& params,
                          bool& out_of_time) {
  if (per_output.empty()) return best_joint(pla, nullptr, params, out_of_time);
  return best_joint_cover(pla, join_outputs(pla.inputs, per_output), params, out_of_time);
}

PlaCover best_joint_cover(const Pla& pla, const PlaCover& joined, const Params& params, bool& out_of_time) {
  return best_joint(pla, &cubes(joined), params, out_of_time);
}

JointCover exact_joint_cover(const Pla& pla, const PlaCover& start, const runtime::Deadline& deadline) {
  JointCover out;
  out.cover = start;
  improve::FunctionSets f = function_sets(pla);
  try {
    // A minterm both ON and DC is a don't care: only the rest must be covered.
    if (!f.dc.empty()) f.on = model::sharp(f.on, f.dc, deadline);
  } catch (const runtime::Interrupted&) {
    out.out_of_time = true;
    return out;
  }
  const improve::ExactRows r = improve::minimum_rows(f, cubes(start), deadline);
  out.cover = pla_cover(r.cover);
  out.lower_bound = r.lower_bound;
  out.proven_minimal = r.proven_minimal;
  out.out_of_time = !r.proven_minimal && deadline.passed();
  return out;
}

JointCover exact_joint(const Pla& pla, const Params& params, Minimiser minimiser) {
  const runtime::Deadline deadline =
      params.deadline ? *params.deadline : runtime::Deadline::in_seconds(params.time_limit_seconds);
  Params p = params;
  p.deadline = &deadline;
  bool late = false;
  // The engine from the PLA's own rows: a quick first cover, whose rows the
  // search has to beat. (The eight heuristics per output cost more than the
  // search itself on most PLAs.)
  // The search gets three quarters of the time: without a proof by then,
  // best mode with the heuristics' starts often has fewer rows than the
  // search's cover so far.
  JointCover out =
      exact_joint_cover(pla, best_joint_cover(pla, std::vector<Cover>{}, p, late), deadline.share(0.75));
  if (!out.proven_minimal && !deadline.passed()) {
    // No proof, and time left: the search ran out of its share, or the
    // primes were too many to hold. Best mode with the heuristics' starts
    // may still find fewer rows.
    std::vector<Cover> covers;
    for (unsigned k = 0; k < pla.outputs; ++k) {
      covers.push_back(deadline.passed()
                           ? output_rows(pla, k).result.cover
                           : minimise_output(pla, k, Algorithm::all, p, minimiser).result.cover);
    }
    PlaCover best = best_joint_cover(pla, covers, p, late);
    if (cheaper(cubes(best), cubes(out.cover))) out.cover = std::move(best);
    out.proven_minimal = out.lower_bound >= out.cover.size();
  }
  out.out_of_time = !out.proven_minimal && deadline.passed();
  return out;
}

std::size_t row_lower_bound(const Pla& pla, const PlaCover& cover, const runtime::Deadline& deadline) {
  return improve::row_lower_bound(function_sets(pla), cubes(cover), deadline);
}

PlaResult minimise(const Pla& pla, Algorithm algorithm, const Params& given) {
  PlaResult result;
  // One deadline for the whole call, every output and the joint work included.
  const runtime::Deadline own = runtime::Deadline::in_seconds(given.time_limit_seconds);
  Params params = given;
  if (params.deadline == nullptr) params.deadline = &own;
  const runtime::Deadline& deadline = *params.deadline;
  if (algorithm == Algorithm::exact) {
    const JointCover exact = exact_joint(pla, params);
    result.cover = exact.cover;
    result.lower_bound = exact.lower_bound;
    result.proven_minimal = exact.proven_minimal;
    result.out_of_time = exact.out_of_time;
    for (unsigned k = 0; k < pla.outputs; ++k) {
      PlaOutputResult o;
      o.result.cover = result.cover.output(k);
      o.result.algorithm = Algorithm::exact;
      o.result.out_of_time = result.out_of_time;
      result.outputs.push_back(std::move(o));
    }
    return result;
  }
  // Every output on its own; best mode starts from each output's own cover
  // (the eight heuristics' best where the output is small).
  const bool joint = algorithm == Algorithm::best;
  std::vector<Cover> covers;
  std::size_t bound = 0;
  for (unsigned k = 0; k < pla.outputs; ++k) {
    // Past the deadline the joint run starts from the outputs' own rows.
    const bool skip = joint && deadline.passed();
    result.outputs.push_back(skip    ? output_rows(pla, k)
                             : joint ? joint_start(pla, k, params)
                                     : minimise_output(pla, k, algorithm, params));
    PlaOutputResult& o = result.outputs.back();
    // Outputs the engine started have their bound too where they fit.
    if (o.cube_level.empty() && !o.result.lower_bound && !skip)
      o.result.lower_bound = output_lower_bound(pla, k);
    if (o.result.lower_bound) bound = std::max(bound, *o.result.lower_bound);
    covers.push_back(o.result.cover);
    result.out_of_time = result.out_of_time || o.result.out_of_time;
  }
  // Each row is one cube of every output it feeds: no cover has fewer rows
  // than any output's bound on cubes.
  if (joint) {
    bool late = false;
    result.cover = best_joint_cover(pla, covers, params, late);
    result.out_of_time = result.out_of_time || late;
    bound = std::max(bound, row_lower_bound(pla, result.cover, deadline));
  } else {
    result.cover = join_outputs(pla.inputs, covers);
  }
  result.lower_bound = bound;
  result.proven_minimal = bound >= result.cover.size();
  return result;
}

}  // namespace brevot
