// \brief brevot._brevot: the library's minimisation, problem files and
// Karnaugh maps for Python. The pure-Python package (brevot/__init__.py)
// builds the public functions on these.
//
// Conversions check their arguments' types themselves, so that a wrong type
// is a TypeError naming the argument; every library error becomes
// brevot.Error (a ValueError) carrying the library's message and its kind.
// Minimisation runs without the GIL.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "brevot/brevot.hpp"
#include "cli/kmap.hpp"
#include "io/pla_access.hpp"
#include "model/algebra.hpp"
#include "runtime/parallel.hpp"

namespace py = pybind11;

namespace {

// brevot.Error, created once with the module and never released (it lives as
// long as the interpreter).
PyObject* g_error_type = nullptr;

// Maps each Error kind to the text that becomes brevot.Error's `kind` attribute; the Python-side
// strings are the enumerator names.
const char* kind_name(brevot::Error::Kind kind) {
  switch (kind) {
    case brevot::Error::Kind::input:
      return "input";
    case brevot::Error::Kind::limit:
      return "limit";
    case brevot::Error::Kind::out_of_memory:
      return "out_of_memory";
    case brevot::Error::Kind::file:
      return "file";
    case brevot::Error::Kind::usage:
      break;
  }
  // Reached by `usage` through its break and by any value outside the enumeration, so the function
  // returns a string for every input.
  return "usage";
}

// Sets brevot.Error(message) with its `kind` as the current Python error.
void set_error(const std::string& message, const char* kind) {
  // Builds an instance by calling the exception type with the message, then sets `kind` on that
  // instance, hiding the class-level None set at module creation. PyErr_SetObject then makes it
  // the pending Python exception.
  py::object error = py::reinterpret_borrow<py::object>(g_error_type)(message);
  error.attr("kind") = kind;
  PyErr_SetObject(g_error_type, error.ptr());
}

// Thrown by the conversions below for a value of the right type that the
// library cannot take; translated into brevot.Error of kind usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The C-level type name, e.g. "int" or "list", used only to word TypeError messages.
std::string type_name(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// Takes the UTF-8 bytes with their length, so a string holding NUL characters keeps them. When
// encoding fails the call returns null with a Python error already set, and error_already_set
// passes that error on unchanged.
std::string text_of(py::handle item) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(item.ptr(), &size);
  if (data == nullptr) throw py::error_already_set();
  return std::string(data, static_cast<std::size_t>(size));
}

// The cubes of an iterable of strings ("01X-"); `what` names the argument.
std::vector<brevot::Cube> cubes_of(py::handle cubes, const char* what) {
  // A str is itself iterable, so without this check "0101" would become four one-character cubes.
  // Bytes are refused the same way.
  if (PyUnicode_Check(cubes.ptr()) || PyBytes_Check(cubes.ptr())) {
    throw py::type_error(std::string(what) + " must be a sequence of cube strings, not a single " +
                         type_name(cubes));
  }
  if (!py::isinstance<py::iterable>(cubes)) {
    throw py::type_error(std::string(what) + " must be a sequence of cube strings, not " + type_name(cubes));
  }
  std::vector<brevot::Cube> out;
  // Only sequences are sized; a generator is not. The `size > 0` test also skips the -1 that
  // signals an error and the empty case.
  if (PySequence_Check(cubes.ptr())) {
    const Py_ssize_t size = PySequence_Size(cubes.ptr());
    if (size > 0) out.reserve(static_cast<std::size_t>(size));
  }
  std::size_t index = 0;
  // `index` counts items only to name the faulty one, e.g. "on[2] is int, not a cube string".
  for (py::handle item : py::iter(cubes)) {
    if (!PyUnicode_Check(item.ptr())) {
      throw py::type_error(std::string(what) + "[" + std::to_string(index) + "] is " + type_name(item) +
                           ", not a cube string");
    }
    // A std::invalid_argument from building the cube becomes UsageError. A brevot::Error from the
    // constructor is not caught here and reaches the module's translator with its own kind.
    try {
      out.emplace_back(text_of(item));
    } catch (const std::invalid_argument& e) {
      throw UsageError(e.what());
    }
    ++index;
  }
  return out;
}

// Names run from x{n-1} down to x0, so entry j names text position j. For example n = 3 gives x2,
// x1, x0. The `v-- > 0` loop runs no times for n = 0 and returns an empty list.
std::vector<std::string> default_names(unsigned n) {
  std::vector<std::string> names;
  for (unsigned v = n; v-- > 0;) {
    // Appended rather than "x" + to_string(v): g++ 12 warns falsely (-Wrestrict) on the latter.
    std::string name = "x";
    name += std::to_string(v);
    names.push_back(std::move(name));
  }
  return names;
}

// Names of the n positions of a cube, leftmost (variable n - 1) first.
std::vector<std::string> names_of(py::handle names, unsigned n) {
  // None means the default names. Otherwise every item must be a str, and the count is compared
  // with n only after all items are read.
  if (names.is_none()) return default_names(n);
  // A str is iterable too, and is refused so that "abc" is not read as three names.
  if (PyUnicode_Check(names.ptr()) || !py::isinstance<py::iterable>(names)) {
    throw py::type_error("names must be a sequence of strings, not " + type_name(names));
  }
  std::vector<std::string> out;
  for (py::handle item : py::iter(names)) {
    if (!PyUnicode_Check(item.ptr()))
      throw py::type_error("names holds " + type_name(item) + ", not a string");
    out.push_back(text_of(item));
  }
  if (out.size() != n) {
    throw UsageError("names must give one name per variable: " + std::to_string(out.size()) + " for " +
                     std::to_string(n) + " variables");
  }
  return out;
}

// parse_algorithm accepts "A".."H" in either case, "1".."8", "all", "best" and "exact". Anything
// else is a UsageError that lists the choices.
brevot::Algorithm algorithm_of(py::handle algorithm) {
  if (!PyUnicode_Check(algorithm.ptr())) {
    throw py::type_error("algorithm must be a string, not " + type_name(algorithm));
  }
  const std::string text = text_of(algorithm);
  const std::optional<brevot::Algorithm> parsed = brevot::parse_algorithm(text);
  if (!parsed) {
    throw UsageError("unknown algorithm \"" + text + "\": A to H (or 1 to 8), all, best or exact");
  }
  return *parsed;
}

// None keeps Params' defaults. Python's bool is a subclass of int, so True and False are refused
// explicitly. An int is converted through PyFloat_AsDouble, and an int too large for a double
// raises OverflowError through the -1.0 check.
brevot::Params params_of(py::handle time_limit) {
  brevot::Params params;
  if (time_limit.is_none()) return params;
  if (PyBool_Check(time_limit.ptr()) ||
      !(PyFloat_Check(time_limit.ptr()) || PyLong_Check(time_limit.ptr()))) {
    throw py::type_error("time_limit must be a number of seconds or None, not " + type_name(time_limit));
  }
  const double seconds = PyFloat_AsDouble(time_limit.ptr());
  if (seconds == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  // Infinity, like a value too large to count, means no limit.
  if (std::isnan(seconds) || seconds < 0) throw UsageError("time_limit must be a number of seconds >= 0");
  params.time_limit_seconds = seconds;
  return params;
}

// A minimisation's outcome with the function it covers (for its map).
struct PyResult {
  // The problem is kept beside its result because bound(), sop() and svg() all need the function,
  // not just the cover.
  brevot::Problem problem;
  brevot::Result result;

  // Modes that do not compute the lower bound leave it to the first caller
  // that asks; it is computed without the GIL and stored with it held, so
  // threads sharing a result see one value.
  void bound() {
    // Fast path: a bound stored earlier, by the library or by an earlier call, is reused.
    if (result.lower_bound) return;
    std::size_t bound = 0;
    {
      // The GIL is released while the bound is computed, so another thread sharing this result may
      // store its bound meanwhile. The second check after reacquiring keeps that first value.
      py::gil_scoped_release unlocked;
      bound = brevot::lower_bound(problem);
    }
    if (result.lower_bound) return;
    result.lower_bound = bound;
    result.proven_minimal = bound >= result.cover.cubes.size();
  }

  // The list is sized up front and filled by index, in cover order.
  py::list cubes() const {
    py::list out(result.cover.cubes.size());
    for (std::size_t k = 0; k < result.cover.cubes.size(); ++k) {
      out[k] = py::str(result.cover.cubes[k].text());
    }
    return out;
  }

  // Names are checked before the empty case, so a bad `names` raises even for an empty cover.
  std::string sop(py::handle names_arg) const {
    const std::vector<std::string> names = names_of(names_arg, problem.n);
    // An empty cover is the constant 0.
    if (result.cover.cubes.empty()) return "0";
    std::string out;
    for (const brevot::Cube& cube : result.cover.cubes) {
      if (!out.empty()) out += " | ";
      // A cube with no literals covers everything, so the whole function is "1" and any text built
      // so far is dropped.
      if (cube.literals() == 0) return "1";
      bool first = true;
      // Text position j is variable n-1-j, matching names[j]. For example, cubes "1X0" and "X1X"
      // with default names give "x2 & ~x0 | x1".
      for (unsigned j = 0; j < cube.width(); ++j) {
        const char c = cube.text()[j];
        if (c == 'X') continue;
        if (!first) out += " & ";
        first = false;
        if (c == '0') out += '~';
        out += names[j];
      }
    }
    return out;
  }

  py::object svg() const {
    // Returns None outside 1..kMapMaxInputs variables. The map always uses default names, whatever
    // was given to sop().
    if (problem.n < 1 || problem.n > brevot::cli::kMapMaxInputs) return py::none();
    const brevot::cli::MapFunction function{problem.name, problem, result.cover, default_names(problem.n)};
    return py::str(brevot::cli::kmap_svg({function}));
  }

  // Prints proven_minimal as stored. Since bound() is not called here, it can read false until
  // `lower_bound` or `proven_minimal` has been asked for.
  std::string repr() const {
    const brevot::Cost cost = result.cover.cost();
    return "<brevot.Result " + std::to_string(cost.cubes) + (cost.cubes == 1 ? " cube, " : " cubes, ") +
           std::to_string(cost.literals) + " literals, algorithm " +
           std::string(brevot::name(result.algorithm)) + (result.proven_minimal ? ", proven minimal>" : ">");
  }
};

// Every argument is converted while the GIL is held. Only the C++ copy of the problem is used once
// the GIL is released, so no Python object is touched without it.
PyResult minimise(py::handle on, py::handle dc, py::handle algorithm_arg, py::handle time_limit, int n,
                  std::string name) {
  PyResult out;
  out.problem.on = cubes_of(on, "on");
  out.problem.dc = cubes_of(dc, "dc");
  out.problem.name = std::move(name);
  // A negative n takes the width of the first ON cube, else of the first DC cube. With no cubes at
  // all there is nothing to take it from.
  if (n < 0) {
    if (!out.problem.on.empty()) {
      out.problem.n = out.problem.on.front().width();
    } else if (!out.problem.dc.empty()) {
      out.problem.n = out.problem.dc.front().width();
    } else {
      throw UsageError("no cubes to take the number of variables from: give a Function for an empty one");
    }
  } else {
    out.problem.n = static_cast<unsigned>(n);
  }
  const brevot::Algorithm algorithm = algorithm_of(algorithm_arg);
  const brevot::Params params = params_of(time_limit);
  {
    // Only the library call runs without the GIL; its Result is moved into `out` afterwards.
    py::gil_scoped_release unlocked;
    out.result = brevot::minimise(out.problem, algorithm, params);
  }
  return out;
}

// A PLA as read, or the minimised PLA of `minimise_pla` with the result of
// each output.
struct PyPla {
  // For a PLA as read, `results` is empty, `rows_lower_bound` is unset and `out_of_time` is false.
  brevot::Pla pla;
  std::vector<PyResult> results;
  // A minimised PLA: a proven lower bound on the rows of any cover, and
  // whether the time limit cut the run short.
  std::optional<std::size_t> rows_lower_bound;
  bool out_of_time = false;

  // Each row in the PLA text form, e.g. "1-0 01", in cover order.
  static py::list rows(const brevot::PlaCover& cover) {
    py::list out;
    for (std::size_t i = 0; i < cover.size(); ++i) out.append(cover.row(i));
    return out;
  }

  // The PLA's text: the rows it was read with, under the `.type` it had (a
  // minimised one is `.type f`).
  std::string text() const {
    std::ostringstream out;
    const std::string& t = pla.type;
    const bool d = t.find('d') != std::string::npos;
    const bool r = t.find('r') != std::string::npos;
    const brevot::PlaType type =
        r ? (d ? brevot::PlaType::fdr : brevot::PlaType::fr) : (d ? brevot::PlaType::fd : brevot::PlaType::f);
    brevot::write_pla(out, pla, pla.on, type);
    return out.str();
  }

  // The maps of every output (1 to 6 inputs): the PLA's rows (a minimised
  // PLA's cover) over the functions they were made for.
  py::object svg() const {
    // Returns None for no outputs or an input count outside the map range.
    if (pla.inputs < 1 || pla.inputs > brevot::cli::kMapMaxInputs || pla.outputs == 0) return py::none();
    std::vector<brevot::cli::MapFunction> maps;
    for (unsigned k = 0; k < pla.outputs; ++k) {
      brevot::cli::MapFunction map;
      map.name = k < pla.output_names.size() ? pla.output_names[k] : "f" + std::to_string(k);
      // A minimised PLA uses the problems stored per output; a PLA as read builds each one from
      // its own function.
      map.problem = results.empty() ? pla.problem(k) : results[k].problem;
      map.cover = pla.on.output(k);
      // The `.ilb` names are used only when there is one per input; otherwise the default
      // x{n-1}..x0 names are used.
      map.names = pla.input_names.size() == pla.inputs ? pla.input_names : default_names(pla.inputs);
      maps.push_back(std::move(map));
    }
    return py::str(brevot::cli::kmap_svg(maps));
  }

  // The text is built before the file is opened, so a throw while building it leaves the file
  // untouched.
  void write(const std::string& path) const {
    const std::string body = text();
    std::ofstream out(path, std::ios::binary);
    // Nothing is written when opening failed. The single check after flush catches both a failed
    // open and a failed write, reporting write_failed with the path.
    if (out) out << body;
    out.flush();
    if (!out) throw brevot::Error(brevot::MessageId::write_failed, {path});
  }
};

// Parses the text as a stream; `name` appears in the reader's messages.
PyPla read_pla_text(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  return PyPla{brevot::read_pla(in, name), {}, {}, false};
}

unsigned jobs_of(py::handle jobs_arg) {
  // hardware_concurrency may return 0, hence the floor of 1.
  if (jobs_arg.is_none()) return std::max(1u, std::thread::hardware_concurrency());
  // bool is refused explicitly because Python treats it as an int.
  if (PyBool_Check(jobs_arg.ptr()) || !PyLong_Check(jobs_arg.ptr())) {
    throw py::type_error("jobs must be an int or None, not " + type_name(jobs_arg));
  }
  const long value = PyLong_AsLong(jobs_arg.ptr());
  // An int too large for a long raises OverflowError, passed on through the -1 check.
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (value < 1) throw UsageError("jobs must be at least 1");
  // Counts above 1024 are capped; for example jobs=5000 runs with 1024.
  return static_cast<unsigned>(std::min<long>(value, 1024));
}

// The minimised PLA of `cover` for `pla`: its header, `.type f`.
brevot::Pla minimised_pla(const brevot::Pla& pla, brevot::PlaCover cover) {
  // The copy keeps the name, input and output names and the phase.
  brevot::Pla out = pla;
  // Type f with empty DC and OFF covers of the same shape, since the result holds only the cover.
  out.type = "f";
  out.dc = out.off = brevot::PlaCover(pla.inputs, pla.outputs);
  // Warnings are cleared because they describe the text that was read, not the minimised PLA.
  out.warnings.clear();
  out.on = std::move(cover);
  return out;
}

// Every output minimised on its own (`jobs` at a time, without the GIL), the
// covers joined into one PLA.
PyPla minimise_separately(const brevot::Pla& pla, brevot::Algorithm algorithm, const brevot::Params& params,
                          unsigned jobs) {
  PyPla out;
  // The slots are created before the workers start, so worker k writes only results[k] and no slot
  // is added while they run.
  out.results.resize(pla.outputs);
  {
    py::gil_scoped_release unlocked;
    brevot::runtime::for_each_index(pla.outputs, jobs, [&](std::size_t k) {
      out.results[k].problem = pla.problem(static_cast<unsigned>(k));
      // Each call counts the time limit from its own start, since params_of leaves `deadline`
      // null. The outputs do not share one limit.
      out.results[k].result = brevot::minimise(out.results[k].problem, algorithm, params);
    });
  }
  std::vector<brevot::Cover> covers;
  for (const PyResult& r : out.results) {
    // The PLA is out of time when any single output was.
    out.out_of_time = out.out_of_time || r.result.out_of_time;
    covers.push_back(r.result.cover);
  }
  // join_outputs merges cubes with the same input part into one row feeding all their outputs.
  brevot::PlaCover cover = brevot::join_outputs(pla.inputs, covers);
  out.pla = minimised_pla(pla, std::move(cover));
  return out;
}

// `separate`: every output on its own, as `minimise` gives it. Otherwise the
// library's PLA minimisation, which for `best` minimises the outputs
// together so that rows are shared; `results` then holds each output's own
// run (a start of the joint one).
PyPla minimise_pla(const PyPla& source, py::handle algorithm_arg, py::handle time_limit, py::handle jobs_arg,
                   bool separate) {
  // Every argument is converted before any work starts, so a wrong argument raises before
  // minimisation.
  const brevot::Algorithm algorithm = algorithm_of(algorithm_arg);
  brevot::Params params = params_of(time_limit);
  const unsigned jobs = jobs_of(jobs_arg);
  const brevot::Pla& pla = source.pla;
  if (separate) return minimise_separately(pla, algorithm, params, jobs);
  // With `separate`, `jobs` counts outputs run at once. Otherwise it is the thread count of the
  // one joint library call.
  params.threads = jobs;
  brevot::PlaResult result;
  {
    py::gil_scoped_release unlocked;
    result = brevot::minimise(pla, algorithm, params);
  }
  PyPla out;
  out.results.resize(pla.outputs);
  // Indexes result.outputs by output number. Each output's problem is rebuilt from the source PLA
  // so that maps can show it.
  for (unsigned k = 0; k < pla.outputs; ++k) {
    out.results[k].problem = pla.problem(k);
    out.results[k].result = std::move(result.outputs[k].result);
  }
  out.rows_lower_bound = result.lower_bound;
  out.out_of_time = result.out_of_time;
  // The shared rows written output by output, as the command line does.
  std::vector<brevot::Cover> shares;
  // Takes each output's share of the shared rows, then joins them again; rows with the same input
  // part become one row.
  for (unsigned k = 0; k < pla.outputs; ++k) shares.push_back(result.cover.output(k));
  out.pla = minimised_pla(pla, brevot::join_outputs(pla.inputs, shares));
  return out;
}

// Where two PLAs disagree: (True, None, None, None) when every output is the
// same function wherever neither PLA has a don't care, else (False, output,
// minterm as the input part, the PLA "a" or "b" whose output is 1 there).
py::tuple compare(const PyPla& a, const PyPla& b) {
  // Both PLAs must have the same `.i` and `.o`; the message gives both shapes.
  if (a.pla.inputs != b.pla.inputs || a.pla.outputs != b.pla.outputs) {
    throw UsageError("the PLAs differ in shape: " + std::to_string(a.pla.inputs) + " inputs and " +
                     std::to_string(a.pla.outputs) + " outputs against " + std::to_string(b.pla.inputs) +
                     " and " + std::to_string(b.pla.outputs));
  }
  brevot::model::CubeSet difference;
  const char* side = "a";
  {
    py::gil_scoped_release unlocked;
    // Checks a against b first, then b against a, stopping at the first side with a difference.
    // `side` names the PLA that is 1 where the other is 0.
    for (const auto* pair : {&a, &b}) {
      const PyPla& x = *pair;
      const PyPla& y = pair == &a ? b : a;
      brevot::model::CubeSet allowed = brevot::cubes(y.pla.on);
      // The DC sets of both PLAs are allowed, so a don't care in either one excludes the minterm
      // from the comparison.
      allowed.append(brevot::cubes(a.pla.dc));
      allowed.append(brevot::cubes(b.pla.dc));
      // sharp leaves the part of x's ON-set outside y's ON-set and both DC sets: minterms where x
      // is 1 and y is 0.
      difference = brevot::model::sharp(brevot::cubes(x.pla.on), allowed);
      if (!difference.empty()) {
        side = pair == &a ? "a" : "b";
        break;
      }
    }
  }
  if (difference.empty()) return py::make_tuple(true, py::none(), py::none(), py::none());
  // The first cube of the difference, as text: input part, one separator, output part.
  const std::string row = brevot::model::text(difference.shape(), difference[0]);
  const std::string inputs = row.substr(0, a.pla.inputs);
  // Example: with 3 inputs, row "1-0 01" gives inputs "1-0"; the first '1' from position 4 is at
  // 5, so output 1.
  const std::size_t output = row.find('1', a.pla.inputs + 1) - (a.pla.inputs + 1);
  std::string minterm = inputs;
  // Setting each '-' to '0' picks one concrete minterm inside that cube, e.g. "1-0" becomes "100".
  std::replace(minterm.begin(), minterm.end(), '-', '0');
  return py::make_tuple(false, output, minterm, side);
}

py::list texts(const std::vector<brevot::Cube>& cubes) {
  py::list out;
  for (const brevot::Cube& cube : cubes) out.append(cube.text());
  return out;
}

// Returns (n, on, dc) without the problem's name.
py::tuple problem_tuple(const brevot::Problem& problem) {
  return py::make_tuple(problem.n, texts(problem.on), texts(problem.dc));
}

}  // namespace

PYBIND11_MODULE(_brevot, m) {
  m.doc() = "The compiled part of brevot; use the brevot package.";
  m.attr("__version__") = brevot::kVersion;

  // The exception type is a subclass of ValueError. It gets a class-level `kind` of None, so the
  // attribute exists even on instances raised without set_error.
  g_error_type = PyErr_NewExceptionWithDoc(
      "brevot.Error",
      "An error of the library: a malformed problem or PLA, a function over the limits, a file that "
      "cannot be read or written, a request that cannot be met. `kind` is one of \"input\", \"limit\", "
      "\"out_of_memory\", \"file\", \"usage\".",
      PyExc_ValueError, nullptr);
  // A failed creation leaves a Python error set, which error_already_set passes on.
  if (g_error_type == nullptr) throw py::error_already_set();
  PyObject_SetAttrString(g_error_type, "kind", Py_None);
  // The borrow gives the module its own reference, while g_error_type keeps the one from creation.
  m.add_object("Error", py::reinterpret_borrow<py::object>(g_error_type));
  // Only brevot::Error and UsageError are caught here. Any other exception leaves this translator
  // and is handled by pybind11's other translators, such as those for type_error and
  // error_already_set.
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const brevot::Error& e) {
      // Uses what(), the one-line form of the message, not the dialogue's lines().
      set_error(e.what(), kind_name(e.kind()));
    } catch (const UsageError& e) {
      set_error(e.what(), "usage");
    }
  });

  // cubes and literals are the heuristic's own cover; `improved` is its cover after improvement.
  py::class_<brevot::HeuristicRun>(m, "Run", "One heuristic's run inside all, best or exact mode.")
      .def_property_readonly(
          "algorithm", [](const brevot::HeuristicRun& r) { return std::string(brevot::name(r.algorithm)); },
          "The heuristic, \"A\" to \"H\".")
      .def_property_readonly(
          "cubes", [](const brevot::HeuristicRun& r) { return r.cost.cubes; }, "Cubes of its cover.")
      .def_property_readonly(
          "literals", [](const brevot::HeuristicRun& r) { return r.cost.literals; }, "Literals of its cover.")
      .def_readonly("seconds", &brevot::HeuristicRun::seconds, "Time it took.")
      .def_property_readonly(
          "improved",
          [](const brevot::HeuristicRun& r) -> py::object {
            if (!r.improved) return py::none();
            return py::make_tuple(r.improved->cubes, r.improved->literals);
          },
          "Best and exact mode: (cubes, literals) of its cover once improved; None in all mode.")
      .def("__repr__", [](const brevot::HeuristicRun& r) {
        std::ostringstream s;
        s << "Run(algorithm='" << brevot::name(r.algorithm) << "', cubes=" << r.cost.cubes
          << ", literals=" << r.cost.literals << ", seconds=" << r.seconds << ")";
        return s.str();
      });

  py::class_<brevot::Stats>(m, "Stats", "Figures of one minimisation.")
      .def_readonly("generation_seconds", &brevot::Stats::generation_seconds,
                    "Expanding the cube lists into minterms.")
      .def_readonly("minimisation_seconds", &brevot::Stats::minimisation_seconds, "The algorithm alone.")
      .def_readonly("memory_bytes", &brevot::Stats::memory_bytes, "Largest growth of the working memory.")
      .def_readonly("on_minterms", &brevot::Stats::on_minterms, "ON minterms.")
      .def_readonly("dc_minterms", &brevot::Stats::dc_minterms,
                    "Don't-care minterms that are not ON minterms.")
      .def("__repr__", [](const brevot::Stats& s) {
        std::ostringstream o;
        o << "Stats(generation_seconds=" << s.generation_seconds
          << ", minimisation_seconds=" << s.minimisation_seconds << ", memory_bytes=" << s.memory_bytes
          << ", on_minterms=" << s.on_minterms << ", dc_minterms=" << s.dc_minterms << ")";
        return o.str();
      });

  // lower_bound and proven_minimal take a non-const PyResult because bound() may store the bound
  // on first use.
  py::class_<PyResult>(m, "Result", "A minimised cover with the figures of its run.")
      .def_property_readonly(
          "n", [](const PyResult& r) { return r.problem.n; }, "Number of variables.")
      .def_property_readonly("cubes", &PyResult::cubes,
                             "The cover's cubes: strings of '0', '1' and 'X', variable n-1 first.")
      .def_property_readonly(
          "literals", [](const PyResult& r) { return r.result.cover.cost().literals; },
          "Fixed positions over all cubes.")
      .def_property_readonly(
          "lower_bound",
          [](PyResult& r) {
            r.bound();
            return *r.result.lower_bound;
          },
          "A proven lower bound on the cube count of any cover of the function.")
      .def_property_readonly(
          "proven_minimal",
          [](PyResult& r) {
            r.bound();
            return r.result.proven_minimal;
          },
          "True when no cover has fewer cubes (the cover meets the lower bound, or exact mode proved it).")
      .def_property_readonly(
          "out_of_time", [](const PyResult& r) { return r.result.out_of_time; },
          "True when the time limit ended best or exact mode early (the cover is the best found by then).")
      .def_property_readonly(
          "algorithm", [](const PyResult& r) { return std::string(brevot::name(r.result.algorithm)); },
          "The heuristic whose cover was kept (\"A\" to \"H\").")
      .def_property_readonly(
          "runs",
          [](const PyResult& r) {
            py::list runs;
            for (const brevot::HeuristicRun& run : r.result.runs) runs.append(py::cast(run));
            return runs;
          },
          "Every heuristic's run in menu order (all, best and exact mode), else empty.")
      .def_property_readonly(
          "stats", [](const PyResult& r) { return r.result.stats; }, "Times, memory and minterm counts.")
      .def("__len__", [](const PyResult& r) { return r.result.cover.cubes.size(); })
      .def("sop", &PyResult::sop, py::arg("names") = py::none(),
           "The cover as text, e.g. 'x3 & ~x1 | x2'; names: one per variable, variable n-1 first.")
      .def("_repr_svg_", &PyResult::svg, "The Karnaugh map with the cover (1 to 6 variables), else None.")
      .def("__repr__", &PyResult::repr);

  // The same type serves a PLA as read and one from minimise_pla; results, rows_lower_bound and
  // out_of_time tell the two apart.
  py::class_<PyPla>(m, "Pla", "A PLA: its header and its function (ON, DC and OFF rows).")
      .def_property_readonly(
          "name", [](const PyPla& p) { return p.pla.name; }, "Where it came from.")
      .def_property_readonly(
          "inputs", [](const PyPla& p) { return p.pla.inputs; }, "`.i`")
      .def_property_readonly(
          "outputs", [](const PyPla& p) { return p.pla.outputs; }, "`.o`")
      .def_property_readonly(
          "input_names", [](const PyPla& p) { return py::cast(p.pla.input_names); },
          "`.ilb`, or an empty list.")
      .def_property_readonly(
          "output_names", [](const PyPla& p) { return py::cast(p.pla.output_names); },
          "`.ob`, or an empty list.")
      .def_property_readonly(
          "type", [](const PyPla& p) { return p.pla.type; }, "`.type`: f, r, fd, fr, dr or fdr.")
      .def_property_readonly(
          "phase", [](const PyPla& p) { return p.pla.phase; }, "`.phase`, or ''.")
      .def_property_readonly(
          "warnings", [](const PyPla& p) { return py::cast(p.pla.warnings); },
          "What the reader accepted with a remark.")
      .def_property_readonly(
          "on", [](const PyPla& p) { return PyPla::rows(p.pla.on); },
          "ON rows as written in a PLA, e.g. '1-0 01' (the cover, for a minimised PLA).")
      .def_property_readonly(
          "dc", [](const PyPla& p) { return PyPla::rows(p.pla.dc); }, "Don't-care rows.")
      .def_property_readonly(
          "off", [](const PyPla& p) { return PyPla::rows(p.pla.off); },
          "OFF rows when the PLA gave them (or the reader computed them), else empty.")
      .def_property_readonly(
          "literals", [](const PyPla& p) { return p.pla.on.literals(); }, "Input literals of the ON rows.")
      .def_property_readonly(
          "results",
          [](const PyPla& p) {
            py::list out;
            for (const PyResult& r : p.results) out.append(py::cast(r));
            return out;
          },
          "For a PLA from minimise_pla: each output minimised on its own, in output order; else empty.")
      .def_property_readonly(
          "rows_lower_bound", [](const PyPla& p) { return p.rows_lower_bound; },
          "For a PLA from minimise_pla: a proven lower bound on the rows of any cover, else None.")
      .def_property_readonly(
          "out_of_time", [](const PyPla& p) { return p.out_of_time; },
          "For a PLA from minimise_pla: whether the time limit cut the run short.")
      .def("__len__", [](const PyPla& p) { return p.pla.on.size(); })
      .def(
          "problem",
          [](const PyPla& p, unsigned k) {
            // An output number past the PLA's count is refused as UsageError naming that count.
            if (k >= p.pla.outputs) {
              throw UsageError("output " + std::to_string(k) + " of a PLA of " +
                               std::to_string(p.pla.outputs) + " outputs");
            }
            brevot::Problem problem = p.pla.problem(k);
            return py::make_tuple(problem.n, texts(problem.on), texts(problem.dc), problem.name);
          },
          py::arg("k"), "(n, on, dc, name) of output k.")
      .def("write", &PyPla::write, py::arg("path"), "Writes the PLA's text to the file `path`.")
      .def("_repr_svg_", &PyPla::svg,
           "The Karnaugh map of each output with its cover (1 to 6 inputs), else None.")
      .def("__str__", &PyPla::text)
      .def("__repr__", [](const PyPla& p) {
        // The rows counted are the ON rows (the cover, for a minimised PLA).
        return "<brevot.Pla " + std::to_string(p.pla.inputs) + " inputs, " + std::to_string(p.pla.outputs) +
               " outputs, " + std::to_string(p.pla.on.size()) + " rows, .type " + p.pla.type + ">";
      });

  m.def("read_pla_text", &read_pla_text, py::arg("text"), py::arg("name"), "A PLA from its text.");
  m.def(
      "read_pla_file",
      [](const std::string& path) {
        // A file that cannot be opened or read raises brevot.Error from the library's reader, with
        // its own kind.
        return PyPla{brevot::read_pla(path), {}, {}, false};
      },
      py::arg("path"), "A PLA from a file.");
  // All five arguments are required at this level and are passed by the names given here.
  m.def("minimise_pla", &minimise_pla, py::arg("pla"), py::arg("algorithm"), py::arg("time_limit"),
        py::arg("jobs"), py::arg("separate"),
        "The minimised PLA: outputs sharing rows, or each on its own (`separate`).");
  // Returns a 4-tuple (equal, output, minterm, side).
  m.def("compare", &compare, py::arg("a"), py::arg("b"),
        "(equal, output, minterm, side) of two PLAs of one shape (don't cares of either excluded).");

  m.def("minimise", &minimise, py::arg("on"), py::arg("dc"), py::arg("algorithm"), py::arg("time_limit"),
        py::arg("n"), py::arg("name"),
        "minimise(on, dc, algorithm, time_limit, n, name): n < 0 takes the width of the first cube.");

  m.def(
      "read_problem_text",
      [](const std::string& text, const std::string& name) {
        // The problem text is read as a stream; `name` appears in the reader's messages.
        std::istringstream in(text);
        return problem_tuple(brevot::read_problem_file(in, name));
      },
      py::arg("text"), py::arg("name"), "(n, on, dc) of a problem file's text.");
  m.def(
      "read_problem_file",
      [](const std::string& path) { return problem_tuple(brevot::read_problem_file(path)); }, py::arg("path"),
      "(n, on, dc) of a problem file.");
}
