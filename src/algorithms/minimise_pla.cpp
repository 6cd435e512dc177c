// \brief Minimisation of a whole PLA: every output by the single-output
// pipeline where it fits, and for `best` the outputs together by the
// cube-level engine, so that rows feed several outputs.
#include <algorithm>
#include <chrono>

#include "algorithms/pla_minimise.hpp"
#include "brevot/error.hpp"
#include "brevot/minimise.hpp"
#include "brevot/pla.hpp"
#include "improve/cube_loop.hpp"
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

// Rows with the same input part merged into one feeding all their outputs.
model::CubeSet merge_rows(const model::CubeSet& rows) {
  const model::Shape& s = rows.shape();
  model::CubeSet out(s);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool merged = false;
    for (std::size_t j = 0; j < out.size() && !merged; ++j) {
      if (!std::equal(rows[i], rows[i] + s.input_words, out[j])) continue;
      for (unsigned w = s.input_words; w < s.words; ++w) out[j][w] |= rows[i][w];
      merged = true;
    }
    if (!merged) out.add(rows[i]);
  }
  return out;
}

bool cheaper(const model::CubeSet& a, const model::CubeSet& b) {
  return a.size() != b.size() ? a.size() < b.size() : a.literals() < b.literals();
}

}  // namespace

std::string past_heuristic_limits(const Problem& p) {
  if (p.n > kMaxVariables) return std::to_string(p.n) + " inputs, more than the heuristics' 255";
  if (p.on.size() > kMaxMinterms || p.dc.size() > kMaxMinterms)
    return "more than the heuristics' 65535 minterms";
  return {};
}

PlaOutputResult minimise_output(const Pla& pla, unsigned k, Algorithm algorithm, const Params& params,
                                Minimiser minimiser) {
  PlaOutputResult r;
  const Problem problem = pla.problem(k);
  r.cube_level = past_heuristic_limits(problem);
  if (r.cube_level.empty()) {
    try {
      r.result = minimiser(problem, algorithm, params);
      return r;
    } catch (const Error& e) {
      if (e.kind() != Error::Kind::limit) throw;
      r.cube_level = "more than the heuristics' 65535 minterms";
    }
  }
  improve::FunctionSets f;
  f.on = model::output_function(cubes(pla.on), k);
  f.dc = model::output_function(cubes(pla.dc), k);
  model::CubeSet start = f.on;
  model::remove_contained(start);
  improve::LoopSettings loop;
  if (params.deadline) loop.deadline = *params.deadline;
  loop.threads = params.threads;
  r.result.cover = model::to_cover(improve::minimise_cover(f, start, loop), 0);
  r.result.algorithm = algorithm;
  return r;
}

PlaCover best_joint_cover(const Pla& pla, const std::vector<Cover>& per_output, const Params& params,
                          bool& out_of_time) {
  const model::Shape shape(pla.inputs, pla.outputs);
  model::CubeSet merged(shape);
  for (unsigned k = 0; k < per_output.size(); ++k) add_output_rows(merged, per_output[k], k);
  merged = merge_rows(merged);
  improve::FunctionSets f;
  f.on = cubes(pla.on);
  f.dc = cubes(pla.dc);
  if (!pla.off.empty()) f.off = cubes(pla.off);
  model::CubeSet rows = f.on;
  model::remove_contained(rows);
  improve::LoopSettings loop;
  if (params.deadline) loop.deadline = *params.deadline;
  loop.threads = params.threads;
  model::CubeSet best = improve::best_cover(f, {merged, rows}, loop);
  if (cheaper(merged, best)) best = std::move(merged);
  out_of_time = loop.deadline.passed();
  return pla_cover(std::move(best));
}

PlaResult minimise(const Pla& pla, Algorithm algorithm, const Params& params) {
  PlaResult result;
  // Every output on its own; best mode starts from the eight heuristics' best covers.
  const Algorithm per_output = algorithm == Algorithm::best ? Algorithm::all : algorithm;
  std::vector<Cover> covers;
  std::size_t bound = 0;
  for (unsigned k = 0; k < pla.outputs; ++k) {
    result.outputs.push_back(minimise_output(pla, k, per_output, params));
    PlaOutputResult& o = result.outputs.back();
    if (o.cube_level.empty() && !o.result.lower_bound) o.result.lower_bound = lower_bound(pla.problem(k));
    if (o.result.lower_bound) bound = std::max(bound, *o.result.lower_bound);
    covers.push_back(o.result.cover);
    result.out_of_time = result.out_of_time || o.result.out_of_time;
  }
  if (algorithm == Algorithm::best) {
    bool late = false;
    result.cover = best_joint_cover(pla, covers, params, late);
    result.out_of_time = result.out_of_time || late;
  } else {
    model::CubeSet merged(model::Shape(pla.inputs, pla.outputs));
    for (unsigned k = 0; k < covers.size(); ++k) add_output_rows(merged, covers[k], k);
    result.cover = pla_cover(merge_rows(merged));
  }
  // Each row is one cube of every output it feeds: no cover has fewer rows
  // than any output's bound on cubes.
  result.lower_bound = bound;
  return result;
}

}  // namespace brevot
