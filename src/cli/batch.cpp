// \brief The batch command line's work: reading sources, the outputs run on
// the pool's threads, and the output formats.
#include "cli/batch.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <new>
#include <sstream>

#include "algorithms/pla_minimise.hpp"
#include "cli/text.hpp"
#include "improve/cube_loop.hpp"
#include "io/pla_access.hpp"
#include "io/problem_text.hpp"
#include "io/result_file.hpp"
#include "model/algebra.hpp"
#include "model/convert.hpp"
#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"
#include "runtime/parallel.hpp"

namespace brevot::batch {

std::string Source::output_name(unsigned k) const {
  if (k < pla.output_names.size()) return pla.output_names[k];
  std::string s = "f";
  return s += std::to_string(k);
}

std::string Source::label(unsigned k) const {
  if (pla.outputs == 1 && pla.output_names.empty()) return name;
  std::string s = name + " output " + std::to_string(k);
  if (k < pla.output_names.size()) s += " (" + pla.output_names[k] + ")";
  return s;
}

std::string Source::variable_name(unsigned v) const {
  if (pla.input_names.size() == pla.inputs && v < pla.inputs) return pla.input_names[pla.inputs - 1 - v];
  std::string s = "x";
  return s += std::to_string(v);
}

namespace {

// A stream buffer reading a string in place.
class ViewBuffer : public std::streambuf {
 public:
  explicit ViewBuffer(const std::string& text) {
    char* begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

Source read_source(const std::string& name, const std::string& text, const std::string& format) {
  Source source;
  source.name = name;
  bool pla = format == "pla";
  if (format == "auto") {
    // A UTF-8 byte order mark is no part of either format.
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v", start);
    // A problem file has no line that starts with '.'; a PLA may open with a title line.
    pla = (first != std::string::npos && (text[first] == '.' || text[first] == '#')) ||
          text.find("\n.i ") != std::string::npos || text.find("\n.i\t") != std::string::npos;
  }
  if (pla) {
    source.is_pla = true;
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    source.pla = read_pla(in, name);
  } else {
    std::istringstream in(text);
    Problem problem = read_problem_file(in, name);
    problem.name = name;
    source.echo = echo_block(text);
    source.pla.name = name;
    source.pla.inputs = problem.n;
    source.pla.outputs = 1;
    source.problem = std::move(problem);
  }
  for (unsigned k = 0; k < source.pla.outputs; ++k) source.selected.push_back(k);
  return source;
}

namespace {

// Output k of a PLA alone, as a PLA of one output.
Pla output_pla(const Pla& pla, unsigned k) {
  Pla one;
  one.name = pla.name;
  one.inputs = pla.inputs;
  one.outputs = 1;
  one.on = pla.on.select_outputs({k});
  one.dc = pla.dc.select_outputs({k});
  return one;
}

// Whether `s`'s outputs are minimised together.
bool joint(const Source& s, const RunSettings& settings) {
  return settings.joint && s.is_pla &&
         (settings.algorithm == Algorithm::best || settings.algorithm == Algorithm::exact) &&
         s.selected.size() == s.pla.outputs;
}

// An output whose own rows were to start the joint run, given them as its
// cover after all (the joint run failed or did not run), checked if asked.
void take_own_rows(Outcome& o, const RunSettings& settings) {
  if (!o.own_rows || !o.result) return;
  const Source& source = *o.source;
  o.result->cover = output_rows(source.pla, o.output).result.cover;
  o.own_rows = false;
  if (settings.verify) {
    const PlaCheck check = verify(output_pla(source.pla, o.output),
                                  pla_cover(model::to_cube_set(source.pla.inputs, o.result->cover.cubes)));
    o.verification = Verification{check.ok, check.fault};
  }
}

// The rows of `cover` that feed output k.
model::CubeSet share_rows(const PlaCover& cover, unsigned k) {
  const model::CubeSet& set = cubes(cover);
  model::CubeSet rows(set.shape());
  for (std::size_t i = 0; i < set.size(); ++i)
    if (model::output(set.shape(), set[i], k)) rows.add(set[i]);
  return rows;
}

// Best and exact mode on each whole PLA: the outputs' covers improved
// together (exact mode then searching from best mode's cover), each output's
// cover then being its share of the shared rows.
void run_joint(std::vector<Outcome>& outcomes, const std::vector<Source>& sources,
               const RunSettings& settings) {
  for (const Source& s : sources) {
    if (!joint(s, settings)) continue;
    std::vector<Outcome*> mine;
    for (Outcome& o : outcomes)
      if (o.source == &s) mine.push_back(&o);
    std::size_t shared_out = 0;  // outputs given their share of the shared cover
    // The outputs not given a share keep their own covers.
    auto keep_own = [&] {
      for (std::size_t i = shared_out; i < mine.size(); ++i) take_own_rows(*mine[i], settings);
    };
    if (std::any_of(mine.begin(), mine.end(), [](const Outcome* o) { return !o->result; })) {
      keep_own();
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    Params params = settings.params;
    params.threads = std::max(1u, settings.jobs);
    bool late = false;
    const runtime::Deadline deadline = params.deadline ? *params.deadline : runtime::Deadline{};
    try {
      // Each row is one cube of every output it feeds: no cover has fewer
      // rows than any output's bound on cubes.
      std::size_t bound = 0;
      for (const Outcome* o : mine)
        if (o->result->lower_bound) bound = std::max(bound, *o->result->lower_bound);
      PlaCover shared;
      if (settings.algorithm == Algorithm::exact) {
        JointCover exact = exact_joint(s.pla, params, settings.minimiser);
        shared = std::move(exact.cover);
        bound = std::max(bound, exact.lower_bound);
        late = exact.out_of_time;
      } else {
        // The outputs' covers joined one at a time: the own rows of an
        // output past the deadline are built only here.
        OutputJoin join(s.pla.inputs, s.pla.outputs);
        const OwnRows own_rows(s.pla);
        for (unsigned k = 0; k < s.pla.outputs; ++k) {
          if (mine[k]->own_rows) {
            join.add(k, own_rows(k));
          } else {
            join.add(k, mine[k]->result->cover);
          }
        }
        const PlaCover joined = join.take();
        shared = best_joint_cover(s.pla, joined, params, late);
        if (settings.lower_bound) bound = std::max(bound, row_lower_bound(s.pla, shared, deadline));
      }
      const auto whole = std::make_shared<const PlaCover>(std::move(shared));
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      for (; shared_out < mine.size(); ++shared_out) {
        Outcome* o = mine[shared_out];
        Result& r = *o->result;
        r.cover = Cover{};
        o->shared = whole;
        o->own_rows = false;
        r.algorithm = settings.algorithm;
        r.out_of_time = settings.algorithm == Algorithm::exact ? late : r.out_of_time || late;
        // The output's bound on cubes now speaks of its share of the rows.
        r.proven_minimal = r.lower_bound && *r.lower_bound >= share_rows(*whole, o->output).size();
        o->rows = whole->size();
        o->row_bound = bound;
        o->rows_proven = bound >= whole->size();
        o->milliseconds += ms;
        if (settings.verify) {
          // The check is redone on the cover handed out.
          const PlaCheck check = verify(output_pla(s.pla, o->output), whole->select_outputs({o->output}));
          o->verification = Verification{check.ok, check.fault};
        }
      }
    } catch (const std::bad_alloc&) {
      // The per-output covers stand.
      keep_own();
    } catch (...) {
      keep_own();
      throw;
    }
  }
}

void run_one(Outcome& o, const RunSettings& settings) {
  try {
    const Source& source = *o.source;
    const auto start = std::chrono::steady_clock::now();
    std::optional<Result> result;
    // A problem file's function; a PLA output's is built only where needed.
    std::optional<Problem> problem;
    if (!source.is_pla) problem = o.function();
    // Best mode on a whole PLA starts from each output's own cover (the best
    // of the eight, or the cube-level engine's for an output with many
    // minterms), or past the deadline from the output's own rows; exact mode
    // from the PLA's rows (see run_joint).
    const bool together = joint(source, settings);
    const bool late = together && (settings.algorithm == Algorithm::exact ||
                                   (settings.params.deadline && settings.params.deadline->passed()));
    if (source.is_pla) {
      PlaOutputResult r;
      if (late) {
        // The output's own rows start the joint run, which builds them.
        r.result.algorithm = Algorithm::all;
        r.result.out_of_time = true;
        r.cube_level = past_heuristic_limits(source.pla, o.output);
        o.own_rows = true;
      } else {
        r = together ? joint_start(source.pla, o.output, settings.params, settings.minimiser)
                     : minimise_output(source.pla, o.output, settings.algorithm, settings.params,
                                       settings.minimiser);
      }
      o.cube_level = std::move(r.cube_level);
      o.cube_start = r.cube_start;
      result = std::move(r.result);
    } else {
      result = settings.minimiser(*problem, settings.algorithm, settings.params);
    }
    o.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (settings.lower_bound && !result->lower_bound && o.cube_level.empty() && !late) {
      // Outputs the engine started have their bound too where they fit.
      result->lower_bound = source.is_pla ? output_lower_bound(source.pla, o.output) : lower_bound(*problem);
      if (result->lower_bound) result->proven_minimal = *result->lower_bound >= result->cover.cubes.size();
    }
    if (settings.verify && !o.own_rows) {
      if (source.is_pla) {
        // By containment of cubes, for outputs of any size.
        const PlaCheck check = verify(output_pla(source.pla, o.output),
                                      pla_cover(model::to_cube_set(source.pla.inputs, result->cover.cubes)));
        o.verification = Verification{check.ok, check.fault};
      } else {
        o.verification = brevot::verify(*problem, result->cover);
      }
    }
    o.result = std::move(result);
  } catch (const Error& e) {
    o.error = e.what();
  } catch (const std::bad_alloc&) {
    o.error = "out of memory";
  } catch (const std::exception& e) {
    o.error = e.what();
  }
}

// About how many minterms output k's ON and DC rows hold.
double function_size(const Source& s, unsigned k) {
  double size = 0.0;
  if (s.problem) {
    for (const auto* list : {&s.problem->on, &s.problem->dc})
      for (const Cube& c : *list)
        size += static_cast<double>(std::uint64_t{1} << std::min(c.free_positions(), 40u));
    return size;
  }
  for (const PlaCover* cover : {&s.pla.on, &s.pla.dc}) {
    const model::CubeSet& set = cubes(*cover);
    const model::Shape& shape = set.shape();
    for (std::size_t i = 0; i < set.size(); ++i)
      if (model::output(shape, set[i], k))
        size +=
            std::ldexp(1.0, static_cast<int>(std::min(shape.inputs - model::literals(shape, set[i]), 40u)));
  }
  return size;
}

}  // namespace

std::vector<Outcome> run(const std::vector<Source>& sources, const RunSettings& settings) {
  std::vector<Outcome> outcomes;
  for (const Source& s : sources)
    for (const unsigned k : s.selected) {
      outcomes.push_back(Outcome{});
      outcomes.back().source = &s;
      outcomes.back().output = k;
    }

  // The largest functions first, so that no thread is left with a long one at the end.
  std::vector<std::size_t> order(outcomes.size());
  std::vector<double> size(outcomes.size(), 0.0);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    order[i] = i;
    size[i] = function_size(*outcomes[i].source, outcomes[i].output);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size[a] > size[b]; });

  auto body = [&](std::size_t k) { run_one(outcomes[order[k]], settings); };
  if (settings.progress) {
    runtime::for_each_index(outcomes.size(), settings.jobs, body, settings.progress);
  } else {
    runtime::for_each_index(outcomes.size(), settings.jobs, body);
  }
  run_joint(outcomes, sources, settings);
  return outcomes;
}

namespace {

std::string number(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", value);
  return buf;
}

// The menu number of a heuristic, or the mode's name.
std::string algorithm_label(Algorithm a) {
  const auto list = heuristics();
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k] == a) return std::to_string(k + 1);
  return std::string(name(a));
}

// Names come from the input: their control characters are shown escaped.
std::string sop_line(const Outcome& o) {
  const Source& s = *o.source;
  std::string line = cli::printable(s.output_name(o.output)) + " =";
  const Cover cover = o.cover();
  if (cover.cubes.empty()) return line + " 0\n";
  const unsigned n = cover.cubes.front().width();
  std::vector<std::string> names;  // in PLA input order
  for (unsigned j = 0; j < n; ++j) names.push_back(cli::printable(s.variable_name(n - 1 - j)));
  bool first = true;
  for (const Cube& cube : cover.cubes) {
    line += first ? " " : " + ";
    first = false;
    line += cli::product_term(cube, names);
  }
  return line + "\n";
}

void put_cubes(std::string& out, const std::vector<Cube>& cubes) {
  for (const Cube& c : cubes) out += c.text() + "\n";
}

// The block the dialogue appends to its result file.
std::string result_block(const Outcome& o) {
  const Result& r = *o.result;
  // The echo of a problem file is its lists as typed, as the dialogue's is.
  std::string out = o.source->problem ? o.source->echo : echo_block(problem_file_text(o.function()));
  const Cover cover = o.cover();
  out += kCoverHeading;
  put_cubes(out, cover.cubes);
  out += "\n";
  return out +
         run_report(r.stats.generation_seconds, r.stats.minimisation_seconds,
                    static_cast<unsigned>(cover.cubes.size()), static_cast<long>(r.stats.memory_bytes),
                    algorithm_label(r.algorithm)) +
         std::string(kRunSeparator);
}

std::string json_outcome(const Outcome& o) {
  const Source& s = *o.source;
  std::string j = "{\"file\": " + cli::json_string(s.name) + ", \"output\": " + std::to_string(o.output) +
                  ", \"name\": " + cli::json_string(s.output_name(o.output)) +
                  ", \"n\": " + std::to_string(s.pla.inputs);
  if (!o.result) return j + ", \"error\": " + cli::json_string(o.error) + "}";
  const Result& r = *o.result;
  const Cover cover = o.cover();
  const Cost cost = cover.cost();
  j += ", \"heuristic\": " + cli::json_string(std::string(name(r.algorithm)));
  j += ", \"covered_by\": ";
  j += o.cube_level.empty() && !o.cube_start ? "\"heuristics\"" : "\"cube-level engine\"";
  j += ", \"cubes\": [";
  for (std::size_t i = 0; i < cover.cubes.size(); ++i)
    j += (i ? ", " : "") + cli::json_string(cover.cubes[i].text());
  j += "], \"cube_count\": " + std::to_string(cost.cubes) +
       ", \"literals\": " + std::to_string(cost.literals) + ", \"milliseconds\": " + number(o.milliseconds);
  j += ", \"verified\": ";
  j += !o.verification ? "null" : o.verification->ok ? "true" : "false";
  j += ", \"lower_bound\": " + (r.lower_bound ? std::to_string(*r.lower_bound) : std::string("null"));
  j += ", \"proven_minimal\": ";
  j += r.proven_minimal ? "true" : "false";
  if (o.rows) {
    j += ", \"pla_rows\": " + std::to_string(*o.rows);
    j += ", \"pla_row_lower_bound\": " + (o.row_bound ? std::to_string(*o.row_bound) : std::string("null"));
    j += ", \"pla_rows_proven_minimal\": ";
    j += o.rows_proven ? "true" : "false";
  }
  j += ", \"runs\": [";
  for (std::size_t i = 0; i < r.runs.size(); ++i) {
    const HeuristicRun& run = r.runs[i];
    j += std::string(i ? ", " : "") +
         "{\"heuristic\": " + cli::json_string(std::string(name(run.algorithm))) +
         ", \"cubes\": " + std::to_string(run.cost.cubes) +
         ", \"literals\": " + std::to_string(run.cost.literals) +
         ", \"milliseconds\": " + number(run.seconds * 1000.0);
    if (run.improved) {
      j += ", \"improved\": {\"cubes\": " + std::to_string(run.improved->cubes) +
           ", \"literals\": " + std::to_string(run.improved->literals) +
           ", \"milliseconds\": " + number(run.improvement_seconds * 1000.0) + "}";
    }
    j += "}";
  }
  return j + "]}";
}

}  // namespace

std::string format(const std::string& format, const std::vector<Source>& sources,
                   const std::vector<Outcome>& outcomes, PlaType pla_type, bool terminal) {
  std::string out;
  if (format == "json") {
    out = "{\"version\": \"" + std::string(kVersion) + "\", \"outputs\": [";
    for (std::size_t i = 0; i < outcomes.size(); ++i)
      out += (i ? ",\n  " : "\n  ") + json_outcome(outcomes[i]);
    return out + (outcomes.empty() ? "]}\n" : "\n]}\n");
  }
  std::size_t covers = 0;
  for (const Outcome& o : outcomes) covers += o.result ? 1 : 0;
  if (format == "pla") {
    // One PLA per source, of the outputs that have a cover.
    for (const Source& s : sources) {
      Pla header;
      header.name = s.name;
      header.inputs = s.pla.inputs;
      header.input_names = s.pla.input_names;
      // On a terminal the names' control characters are shown escaped; files and pipes get them as read.
      if (terminal) {
        for (std::string& name : header.input_names) name = cli::printable(name);
      }
      std::vector<const Outcome*> list;
      std::vector<unsigned> written;
      for (const Outcome& o : outcomes) {
        if (o.source != &s || !o.result) continue;
        list.push_back(&o);
        written.push_back(o.output);
        if (!s.pla.output_names.empty()) {
          header.output_names.push_back(terminal ? cli::printable(s.output_name(o.output))
                                                 : s.output_name(o.output));
        }
        if (!s.pla.phase.empty()) header.phase += s.pla.phase[o.output];
      }
      if (list.empty()) continue;
      header.outputs = static_cast<unsigned>(list.size());
      if (pla_type != PlaType::f) {
        // The don't cares and the OFF-set of the outputs written.
        if (s.problem) {
          header.dc = pla_cover(model::to_cube_set(s.pla.inputs, s.problem->dc));
        } else {
          header.dc = s.pla.dc.select_outputs(written);
          if (!s.pla.off.empty()) header.off = s.pla.off.select_outputs(written);
        }
      }
      std::ostringstream text;
      // The covers joined one at a time: a large PLA's shares, all made at
      // once, would take outputs x rows x inputs bytes.
      OutputJoin join(s.pla.inputs, header.outputs);
      for (unsigned k = 0; k < header.outputs; ++k) {
        if (list[k]->shared) {
          join.add(k, share_rows(*list[k]->shared, list[k]->output));
        } else {
          join.add(k, list[k]->result->cover);
        }
      }
      const PlaCover joined = join.take();
      write_pla(text, header, joined, pla_type);
      out += text.str();
    }
    return out;
  }
  const Source* heading = nullptr;  // the source whose lines follow
  for (const Outcome& o : outcomes) {
    if (!o.result) continue;
    if (format == "sop") {
      // Several files: each one's lines under a heading, as the cubes format does.
      if (sources.size() > 1 && o.source != heading) out += "# " + cli::printable(o.source->name) + "\n";
      heading = o.source;
      out += sop_line(o);
    } else if (format == "result") {
      out += result_block(o);
    } else {  // cubes
      if (covers > 1) out += "# " + cli::printable(o.source->label(o.output)) + "\n";
      put_cubes(out, o.cover().cubes);
    }
  }
  return out;
}

std::string stats_table(const std::vector<Outcome>& outcomes) {
  std::string out;
  char line[256];
  for (const Outcome& o : outcomes) {
    const Source& s = *o.source;
    out += cli::printable(s.label(o.output));
    if (!o.result) {
      out += ": " + o.error + "\n";
      continue;
    }
    const Result& r = *o.result;
    if (o.cube_level.empty() && o.rows && r.algorithm == Algorithm::exact) {
      // Exact mode on a whole PLA runs no heuristic per output.
      out += ": n = " + std::to_string(s.pla.inputs) + ", minimised with the PLA's other outputs\n";
    } else if (o.cube_level.empty() && o.cube_start) {
      out += ": n = " + std::to_string(s.pla.inputs) +
             ", started by the cube-level engine (too many minterms for a quick start from the heuristics)\n";
    } else if (o.cube_level.empty()) {
      std::snprintf(line, sizeof line, ": n = %u, %u ON and %u DC minterms\n", s.pla.inputs,
                    r.stats.on_minterms, r.stats.dc_minterms);
      out += line;
    } else {
      out += ": n = " + std::to_string(s.pla.inputs) + ", covered by the cube-level engine (" + o.cube_level +
             ")\n";
    }
    out += "  heuristic     cubes  literals  milliseconds\n";
    auto row = [&](const std::string& label, const Cost& cost, double ms, const std::string& note) {
      std::snprintf(line, sizeof line, "  %-9s %9zu %9zu %13.3f%s\n", label.c_str(), cost.cubes,
                    cost.literals, ms, note.c_str());
      out += line;
    };
    // Each heuristic's own cover; in best and exact mode the cheapest of
    // their improved covers (the first among equals) on a line of its own.
    const HeuristicRun* improved = nullptr;
    for (const HeuristicRun& run : r.runs) {
      const bool kept = !run.improved && run.algorithm == r.algorithm;
      row(std::string(name(run.algorithm)), run.cost, run.seconds * 1000.0, kept ? "  kept" : "");
      if (run.improved && (!improved || *run.improved < *improved->improved)) improved = &run;
    }
    if (improved) {
      row("improved", *improved->improved, improved->improvement_seconds * 1000.0,
          "  from " + std::string(name(improved->algorithm)));
    }
    // The cover handed out, with the wall time of the whole run.
    row(!o.cube_level.empty() || o.cube_start ? "cubes"
        : r.runs.empty()                      ? std::string(name(r.algorithm))
                                              : "cover",
        o.cover().cost(), o.milliseconds, "");
    if (o.rows) {
      out += "  the PLA's shared cover: " + std::to_string(*o.rows) + " rows";
      if (o.row_bound) out += ", lower bound " + std::to_string(*o.row_bound) + " rows";
      if (o.rows_proven) out += ", proven minimal";
      out += "\n";
    }
    if (r.lower_bound) {
      std::snprintf(line, sizeof line, "  lower bound %zu cubes%s\n", *r.lower_bound,
                    r.proven_minimal ? ", cover proven minimal" : "");
      out += line;
    }
  }
  return out;
}

}  // namespace brevot::batch
