// \brief The library as the web page's worker sees it (embind): functions
// take and return plain JavaScript objects and arrays of cube strings.
//
// A function is {n, on: [cube...], dc: [cube...], name?, names?}; cubes are
// written as the library writes them (variable n - 1 first, '0', '1', 'X';
// 'x' and '-' read as 'X'); `names` are the n input names in PLA input order.
// Failures come back as {error: message} instead of exceptions, so the page
// can show the message beside the field that caused it.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"
#include "cli/kmap.hpp"
#include "cli/text.hpp"

namespace {

using emscripten::val;

std::vector<std::string> strings_of(const val& array) {
  if (array.isUndefined() || array.isNull()) return {};
  return emscripten::vecFromJSArray<std::string>(array);
}

val array_of(const std::vector<std::string>& items) {
  val out = val::array();
  for (std::size_t k = 0; k < items.size(); ++k) out.set(k, items[k]);
  return out;
}

std::vector<brevot::Cube> cubes_of(const val& array) {
  std::vector<brevot::Cube> cubes;
  for (const std::string& text : strings_of(array)) cubes.emplace_back(text);
  return cubes;
}

val cube_texts(const std::vector<brevot::Cube>& cubes) {
  val out = val::array();
  for (std::size_t k = 0; k < cubes.size(); ++k) out.set(k, cubes[k].text());
  return out;
}

brevot::Problem problem_of(const val& function) {
  brevot::Problem p;
  p.n = function["n"].as<unsigned>();
  p.on = cubes_of(function["on"]);
  p.dc = cubes_of(function["dc"]);
  if (function["name"].isString()) p.name = function["name"].as<std::string>();
  return p;
}

// Input names in PLA input order: the function's own, else x{n-1} .. x0 as
// the command line's sop format names them.
std::vector<std::string> names_of(const val& function, unsigned n) {
  std::vector<std::string> names = strings_of(function["names"]);
  if (names.size() == n) return names;
  names.clear();
  for (unsigned j = 0; j < n; ++j) names.push_back("x" + std::to_string(n - 1 - j));
  return names;
}

val error_object(const std::string& message) {
  val out = val::object();
  out.set("error", message);
  return out;
}

// Runs `body`, turning the library's exceptions into {error}.
template <typename Body>
val guarded(Body body) {
  try {
    return body();
  } catch (const brevot::Error& e) {
    return error_object(e.what());
  } catch (const std::invalid_argument& e) {
    return error_object(e.what());
  } catch (const std::bad_alloc&) {
    return error_object("out of memory");
  } catch (const std::exception& e) {
    return error_object(e.what());
  }
}

val cost_object(const brevot::Cost& cost) {
  val out = val::object();
  out.set("cubes", static_cast<double>(cost.cubes));
  out.set("literals", static_cast<double>(cost.literals));
  return out;
}

/// minimise(function, algorithm, time_limit): the cover and the run report.
val minimise(const val& function, const std::string& algorithm_name, double time_limit) {
  return guarded([&] {
    const std::optional<brevot::Algorithm> algorithm = brevot::parse_algorithm(algorithm_name);
    if (!algorithm) return error_object("unknown algorithm " + algorithm_name);
    brevot::Params params;
    if (time_limit > 0) params.time_limit_seconds = time_limit;
    const brevot::Result r = brevot::minimise(problem_of(function), *algorithm, params);
    val out = val::object();
    out.set("cubes", cube_texts(r.cover.cubes));
    out.set("cost", cost_object(r.cover.cost()));
    out.set("algorithm", std::string(brevot::name(r.algorithm)));
    out.set("lower_bound", r.lower_bound ? val(static_cast<double>(*r.lower_bound)) : val::null());
    out.set("proven_minimal", r.proven_minimal);
    out.set("generation_ms", r.stats.generation_seconds * 1e3);
    out.set("minimisation_ms", r.stats.minimisation_seconds * 1e3);
    out.set("on_minterms", r.stats.on_minterms);
    out.set("dc_minterms", r.stats.dc_minterms);
    val runs = val::array();
    for (std::size_t k = 0; k < r.runs.size(); ++k) {
      // In best and exact mode the page's table shows each heuristic's cover as improved.
      val run = cost_object(r.runs[k].improved ? *r.runs[k].improved : r.runs[k].cost);
      run.set("algorithm", std::string(brevot::name(r.runs[k].algorithm)));
      run.set("ms", r.runs[k].seconds * 1e3);
      runs.set(k, run);
    }
    out.set("runs", runs);
    return out;
  });
}

/// sop(function, cubes): "p + q + ..." in the function's input names, "0"
/// for no cube.
val sop(const val& function, const val& cubes) {
  return guarded([&] {
    const unsigned n = function["n"].as<unsigned>();
    const std::vector<std::string> names = names_of(function, n);
    std::string s;
    for (const brevot::Cube& c : cubes_of(cubes)) {
      if (c.width() != n)
        return error_object("the cube " + c.text() + " does not have " + std::to_string(n) + " positions");
      s += (s.empty() ? "" : " + ") + brevot::cli::product_term(c, names);
    }
    return val(s.empty() ? std::string("0") : s);
  });
}

/// verify(function, cubes): {ok, fault}.
val verify(const val& function, const val& cubes) {
  return guarded([&] {
    const brevot::Problem p = problem_of(function);
    const brevot::Verification v = brevot::verify(p, brevot::Cover{p.n, cubes_of(cubes)});
    val out = val::object();
    out.set("ok", v.ok);
    out.set("fault", v.fault);
    return out;
  });
}

/// kmap_svg([{n, on, dc, name, names, cubes}...]): the command line's `--svg` drawing.
val kmap_svg(const val& functions) {
  return guarded([&] {
    std::vector<brevot::cli::MapFunction> maps;
    const unsigned count = functions["length"].as<unsigned>();
    for (unsigned k = 0; k < count; ++k) {
      const val f = functions[k];
      brevot::cli::MapFunction m;
      m.problem = problem_of(f);
      m.name = m.problem.name;
      m.cover = brevot::Cover{m.problem.n, cubes_of(f["cubes"])};
      m.names = names_of(f, m.problem.n);
      maps.push_back(std::move(m));
    }
    return val(brevot::cli::kmap_svg(maps));
  });
}

/// read_pla(text, name): {inputs, outputs, input_names, output_names, type,
/// warnings, functions: [{n, on, dc}...] (one single-output problem per output)}.
val read_pla(const std::string& text, const std::string& name) {
  return guarded([&] {
    std::istringstream in(text);
    const brevot::Pla pla = brevot::read_pla(in, name);
    val out = val::object();
    out.set("inputs", pla.inputs);
    out.set("outputs", pla.outputs);
    out.set("input_names", array_of(pla.input_names));
    out.set("output_names", array_of(pla.output_names));
    out.set("type", pla.type);
    out.set("warnings", array_of(pla.warnings));
    val functions = val::array();
    for (unsigned k = 0; k < pla.outputs; ++k) {
      const brevot::Problem p = pla.problem(k);
      val f = val::object();
      f.set("n", p.n);
      f.set("on", cube_texts(p.on));
      f.set("dc", cube_texts(p.dc));
      functions.set(k, f);
    }
    out.set("functions", functions);
    return out;
  });
}

/// write_pla({inputs, input_names?, output_names?}, [[cube...] per output]): a PLA (`.type f`).
val write_pla(const val& header, const val& covers) {
  return guarded([&] {
    brevot::Pla pla;
    pla.inputs = header["inputs"].as<unsigned>();
    pla.input_names = strings_of(header["input_names"]);
    pla.output_names = strings_of(header["output_names"]);
    std::vector<brevot::Cover> list;
    const unsigned count = covers["length"].as<unsigned>();
    for (unsigned k = 0; k < count; ++k) list.push_back(brevot::Cover{pla.inputs, cubes_of(covers[k])});
    pla.outputs = count;
    std::ostringstream out;
    brevot::write_pla(out, pla, list);
    return val(out.str());
  });
}

/// minimise_pla(text, name, time_limit): every output of the PLA minimised
/// together by best mode, so that rows feed several outputs: {rows,
/// literals, lower_bound (rows), out_of_time, outputs: [{cubes, cost}...]},
/// each output's share of the rows as cubes.
val minimise_pla(const std::string& text, const std::string& name, double time_limit) {
  return guarded([&] {
    std::istringstream in(text);
    const brevot::Pla pla = brevot::read_pla(in, name);
    brevot::Params params;
    if (time_limit > 0) params.time_limit_seconds = time_limit;
    const brevot::PlaResult r = brevot::minimise(pla, brevot::Algorithm::best, params);
    val out = val::object();
    out.set("rows", static_cast<double>(r.cover.size()));
    out.set("literals", static_cast<double>(r.cover.literals()));
    out.set("lower_bound", r.lower_bound ? val(static_cast<double>(*r.lower_bound)) : val::null());
    out.set("out_of_time", r.out_of_time);
    val outputs = val::array();
    for (unsigned k = 0; k < pla.outputs; ++k) {
      const brevot::Cover share = r.cover.output(k);
      val o = val::object();
      o.set("cubes", cube_texts(share.cubes));
      o.set("cost", cost_object(share.cost()));
      outputs.set(k, o);
    }
    out.set("outputs", outputs);
    return out;
  });
}

std::string version() { return brevot::kVersion; }

}  // namespace

EMSCRIPTEN_BINDINGS(brevot) {
  emscripten::function("minimise", &minimise);
  emscripten::function("sop", &sop);
  emscripten::function("verify", &verify);
  emscripten::function("kmap_svg", &kmap_svg);
  emscripten::function("read_pla", &read_pla);
  emscripten::function("write_pla", &write_pla);
  emscripten::function("minimise_pla", &minimise_pla);
  emscripten::function("version", &version);
}
