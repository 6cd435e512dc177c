// \brief The batch command line: options (CLI11), input files, the runs over
// every output, and the output written whole to standard output or a file.
#include "cli/command_line.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "cli/batch.hpp"
#include "cli/kmap.hpp"
#include "cli/output_file.hpp"
#include "cli/text.hpp"
#include "io/problem_text.hpp"
#include "runtime/deadline.hpp"
#include "runtime/messages.hpp"

namespace brevot {

namespace {

constexpr const char* kExamples = R"(Examples:
  brevot circuit.pla                      every output, best mode (rows shared), as a PLA
  brevot -a C --format cubes problem.dat  heuristic C on a problem file, one cube per line
  brevot --output 2 --format sop x.pla    output 2 only, as a sum of products
  brevot --kmap --svg maps.svg x.pla      Karnaugh maps (up to 6 inputs) after the cover, and as SVG
  brevot -j 1 --stats --verify x.pla      one thread, the heuristics side by side, covers checked
  cat x.pla | brevot --format json -      standard input, JSON
  brevot -o min.pla x.pla                 written whole to min.pla

Exit status: 0 success, 1 an input or output error, 2 a usage error, 3 a failed verification.
Without arguments the program starts its dialogue.)";

// Messages quote file names, names and lines of the inputs: their control
// characters are shown escaped, never sent to the terminal.
void message(const std::string& text) { std::cerr << "brevot: " << cli::printable(text) << '\n'; }

// The largest input read: far above any function within the limits (a
// problem file is at most about 36 MB), and a stop for endless sources such
// as /dev/zero, which would otherwise be held in memory without end.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

// The whole content of `name` ("-": standard input), read to kMaxInputBytes
// by the problem file's own bounded reader; false with a message otherwise.
bool slurp(const std::string& name, std::string& text) {
  try {
    if (name == "-") {
      text = read_problem_text(std::cin, "standard input", kMaxInputBytes);
      return true;
    }
    struct stat st {};
    if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      message(name + ": is a directory");
      return false;
    }
    if (!read_problem_text(name, text, kMaxInputBytes)) {
      message(name + ": cannot open: " + std::strerror(errno));
      return false;
    }
    return true;
  } catch (const Error& e) {
    message(e.what());
    return false;
  }
}

// Writes `text` to `path` whole (see write_output_file); false with a message otherwise.
bool write_whole(const std::string& path, const std::string& text) {
  const std::string error = cli::write_output_file(path, text);
  if (!error.empty()) message(error);
  return error.empty();
}

bool drawable(const batch::Source& s) { return s.pla.inputs >= 1 && s.pla.inputs <= cli::kMapMaxInputs; }

// The outputs that have a cover and can be drawn, as maps: named as messages
// name them, the inputs by their .ilb names or x{n-1} .. x0.
std::vector<cli::MapFunction> map_functions(const std::vector<batch::Outcome>& outcomes) {
  std::vector<cli::MapFunction> maps;
  for (const batch::Outcome& o : outcomes) {
    if (!o.result || !drawable(*o.source)) continue;
    Problem problem = o.function();
    std::vector<std::string> names;
    for (unsigned j = 0; j < problem.n; ++j)
      names.push_back(cli::printable(o.source->variable_name(problem.n - 1 - j)));
    maps.push_back(
        {cli::printable(o.source->label(o.output)), std::move(problem), o.cover(), std::move(names)});
  }
  return maps;
}

// A number of seconds: not negative, not NaN; too large to count (inf,
// 1e400) stands for no limit. Empty when `text` is no such number.
std::string seconds_error(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (text.empty() || end == begin || *end != '\0' || std::isnan(value))
    return "not a number of seconds: " + text;
  if (value < 0) return "not 0 or more seconds: " + text;
  return {};
}

// --compare A B: 0 when B realises A, 3 with the first output and a cube where it does not, 1 when
// one cannot be read, 2 when files were also given to minimise.
int compare_plas(const std::string& a, const std::string& b, bool alone) {
  if (!alone) {
    message("--compare takes its two PLAs and no other FILE");
    return 2;
  }
  std::vector<Pla> plas;
  for (const std::string& file : {a, b}) {
    const std::string name = file == "-" ? "(standard input)" : file;
    std::string text;
    if (!slurp(file, text)) return 1;
    try {
      plas.push_back(batch::read_source(name, text, "pla").pla);
    } catch (const Error& e) {
      message(e.what());
      return 1;
    } catch (const std::bad_alloc&) {
      message(name + ": out of memory");
      return 1;
    }
    for (const std::string& warning : plas.back().warnings) message("warning: " + warning);
  }
  try {
    const PlaCheck check = compare(plas[0], plas[1]);
    if (check.ok) {
      message(plas[1].name + " realises " + plas[0].name);
      return 0;
    }
    std::string output = "output " + std::to_string(check.output);
    if (check.output < plas[0].output_names.size()) output += " (" + plas[0].output_names[check.output] + ")";
    message(plas[1].name + " does not realise " + plas[0].name + ": " + output + ": " + check.fault);
    return 3;
  } catch (const std::bad_alloc&) {
    message("out of memory");
    return 1;
  }
}

// An option's value that must not be empty (an empty one once meant "not given").
std::string not_empty(const std::string& text) { return text.empty() ? "an empty value" : ""; }

void show_progress(std::size_t done, std::size_t total) {
  std::fprintf(stderr, "\rbrevot: %zu of %zu outputs", done, total);
  if (done == total) std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

// What went wrong in a run, and the exit status it gives: 2 for a usage
// error, 3 for a failed check, 1 for an input or output error.
struct Status {
  bool input_error = false;
  bool usage_error = false;
  bool failed_check = false;

  int code() const {
    if (usage_error) return 2;
    if (failed_check) return 3;
    return input_error ? 1 : 0;
  }
};

// The options, their checks and their help texts.
void add_options(CLI::App& app, batch::Options& opt, std::string& time_limit) {
  app.footer(kExamples);
  app.set_version_flag("--version", std::string("brevot ") + kVersion);
  app.add_option("FILE", opt.files, "Input files, a PLA or a problem file each; - reads standard input");
  app.add_option(
         "--compare", opt.compare,
         "A.pla B.pla: whether B realises A, output by output (exit status 3 if not); nothing is minimised")
      ->expected(2);
  app.add_option(
         "--pla-type", opt.pla_type,
         "The .type of written PLAs: f (the cover), fd (and the don't cares), fr (and the OFF-set), fdr")
      ->check(CLI::IsMember({"f", "fd", "fr", "fdr"}));
  app.add_option("--input-format", opt.input_format, "Read every input as this format (default: by content)")
      ->check(CLI::IsMember({"dat", "pla"}));
  app.add_option("--output", opt.output, "Minimise only output K (0 = the first)")->check(not_empty);
  app.add_option("-j,--jobs", opt.jobs, "Outputs minimised at once (default: the machine's cores)")
      ->check(CLI::Range(1u, 1024u));
  app.add_option("-a,--algorithm", opt.algorithm,
                 "A..H or 1..8 (one heuristic), all (the eight, smallest cover kept), best (default), exact")
      ->check([](const std::string& s) {
        return parse_algorithm(s) ? std::string() : "not A..H, 1..8, all, best or exact: " + s;
      });
  app.add_flag("--separate", opt.separate,
               "Best and exact mode minimise each output of a PLA on its own (default: they share rows "
               "between outputs)");
  app.add_flag("--stats", opt.stats,
               "A table of every heuristic's cubes, literals and time on standard error");
  app.add_option("--format", opt.format, "Output format: pla, cubes, sop, json or result (default: pla)")
      ->check(CLI::IsMember({"pla", "cubes", "sop", "json", "result"}));
  app.add_option("-o,--output-file", opt.output_file,
                 "Write to FILE (whole, when done) instead of standard output")
      ->check(not_empty);
  app.add_flag("--verify", opt.verify,
               "Check ON <= cover <= ON + DC for every output (exit status 3 if not)");
  app.add_flag("--kmap", opt.kmap,
               "After the cover, the Karnaugh map of each output (1 to 6 inputs) on standard output");
  app.add_option("--svg", opt.svg_file,
                 "Write the Karnaugh map of each output (1 to 6 inputs) as SVG to FILE")
      ->check(not_empty);
  app.add_option("--time-limit", time_limit,
                 "Seconds the whole run of best and exact mode may take, all outputs together; then the "
                 "best covers found so far are written (default: 60)")
      ->check(seconds_error);
}

// Every input file read, with the outputs asked for; a file that cannot be
// read or has no such output is named and left out. A file that cannot be
// drawn is named too; it is still minimised, the others are drawn, and the
// run ends with status 2.
std::vector<batch::Source> read_sources(const batch::Options& opt, Status& status) {
  std::vector<batch::Source> sources;
  sources.reserve(opt.files.size());
  for (const std::string& file : opt.files) {
    const std::string name = file == "-" ? "(standard input)" : file;
    std::string text;
    if (!slurp(file, text)) {
      status.input_error = true;
      continue;
    }
    try {
      batch::Source source = batch::read_source(name, text, opt.input_format);
      for (const std::string& warning : source.pla.warnings) message("warning: " + warning);
      if (opt.output) {
        if (*opt.output >= source.pla.outputs) {
          message(name + ": --output " + std::to_string(*opt.output) + ", but it has " +
                  std::to_string(source.pla.outputs) + (source.pla.outputs == 1 ? " output" : " outputs"));
          status.usage_error = true;
          continue;
        }
        source.selected.assign(1, *opt.output);
      }
      sources.push_back(std::move(source));
    } catch (const Error& e) {
      // Messages that do not open with the file get its name in front.
      const std::string what = e.what();
      message(opens_with_file(e.id()) ? what : name + ": " + what);
      status.input_error = true;
    } catch (const std::bad_alloc&) {
      message(name + ": out of memory");
      status.input_error = true;
    }
  }
  if (opt.kmap || !opt.svg_file.empty()) {
    for (const batch::Source& s : sources) {
      if (!drawable(s)) {
        message(s.name + ": --kmap and --svg draw functions of 1 to " + std::to_string(cli::kMapMaxInputs) +
                " inputs; it has " + std::to_string(s.pla.inputs) + ": no map of it");
        status.usage_error = true;
      }
    }
  }
  return sources;
}

// How the outputs are run: the algorithm, the threads, the one deadline.
batch::RunSettings run_settings(const batch::Options& opt, std::size_t total, Minimiser minimiser,
                                const runtime::Deadline& deadline) {
  batch::RunSettings settings;
  settings.minimiser = minimiser;
  settings.algorithm = *parse_algorithm(opt.algorithm);
  settings.params.time_limit_seconds = opt.time_limit_seconds;
  // The -j threads are shared: the pool runs the outputs on them and gives
  // each run its share (best and exact mode improve the eight covers side by
  // side on it).
  settings.params.threads = std::max(1u, opt.jobs);
  settings.params.deadline = &deadline;
  settings.verify = opt.verify;
  settings.joint = !opt.separate;
  // The bound costs about as much as the eight heuristics: only where it is shown.
  settings.lower_bound = opt.stats || opt.format == "json";
  settings.jobs = opt.jobs;
  settings.progress = total >= 8 && isatty(STDERR_FILENO) ? show_progress : nullptr;
  return settings;
}

// The messages about the outcomes on standard error (failures, the
// cube-level engine, the time limit, verification) and the --stats table;
// returns the number of covers.
std::size_t report_outcomes(const batch::Options& opt, const std::vector<batch::Outcome>& outcomes,
                            Status& status) {
  std::size_t covers = 0, checked = 0, cut_short = 0;
  for (const batch::Outcome& o : outcomes) {
    if (!o.result) {
      message(o.source->label(o.output) + ": " + o.error);
      status.input_error = true;
      continue;
    }
    ++covers;
    if (!o.cube_level.empty())
      message(o.source->label(o.output) + ": past the heuristics' limits (" + o.cube_level +
              "): covered by the cube-level engine");
    if (o.result->out_of_time) ++cut_short;
    if (o.verification) {
      ++checked;
      if (!o.verification->ok) {
        message(o.source->label(o.output) + ": verification failed: " + o.verification->fault);
        status.failed_check = true;
      }
    }
  }
  if (cut_short > 0) {
    message("the time limit ran out: " + std::to_string(cut_short) + " of " + std::to_string(covers) +
            (covers == 1 ? " cover is" : " covers are") + " the best found by then");
  }
  if (opt.stats) std::cerr << batch::stats_table(outcomes);
  if (opt.verify && !status.failed_check && checked > 0)
    message("verified " + std::to_string(checked) + (checked == 1 ? " cover" : " covers"));
  return covers;
}

// The covers in the asked format, to the output file or standard output.
void write_covers(const batch::Options& opt, const std::vector<batch::Source>& sources,
                  const std::vector<batch::Outcome>& outcomes, std::size_t covers, Status& status) {
  static const std::map<std::string, PlaType> types = {
      {"f", PlaType::f}, {"fd", PlaType::fd}, {"fr", PlaType::fr}, {"fdr", PlaType::fdr}};
  const std::string text = batch::format(opt.format, sources, outcomes, types.at(opt.pla_type),
                                         opt.output_file.empty() && isatty(STDOUT_FILENO));
  if (!opt.output_file.empty()) {
    // A run that produced nothing leaves an existing file alone.
    if (covers > 0 || (!status.input_error && !status.usage_error)) {
      if (!write_whole(opt.output_file, text)) status.input_error = true;
    }
  } else {
    std::cout << text << std::flush;
    if (!std::cout) {
      message("cannot write standard output");
      status.input_error = true;
    }
  }
}

// The Karnaugh maps: as text after the cover, and as SVG to their file.
void write_maps(const batch::Options& opt, const std::vector<batch::Outcome>& outcomes, Status& status) {
  const std::vector<cli::MapFunction> maps = map_functions(outcomes);
  if (opt.kmap) {
    const bool colour = isatty(STDOUT_FILENO);
    for (const cli::MapFunction& f : maps) std::cout << '\n' << cli::kmap_text(f, colour);
    std::cout << std::flush;
    if (!std::cout) {
      message("cannot write standard output");
      status.input_error = true;
    }
  }
  if (!opt.svg_file.empty() && !maps.empty() && !write_whole(opt.svg_file, cli::kmap_svg(maps))) {
    status.input_error = true;
  }
}

}  // namespace

// The whole run; `command_line` catches what escapes it.
int run_command_line(int argc, char** argv, Minimiser minimiser) {
  batch::Options opt;
  const unsigned cores = std::thread::hardware_concurrency();
  opt.jobs = cores == 0 ? 1 : cores;
  CLI::App app("Two-level minimisation of Boolean functions given as PLAs or problem files.", "brevot");
  std::string time_limit = "60";
  add_options(app, opt, time_limit);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << '\n';
    return 0;
  } catch (const CLI::ParseError& e) {
    message(e.what());
    std::cerr << "Run 'brevot --help' for the options.\n";
    return 2;
  }
  if (!opt.compare.empty()) return compare_plas(opt.compare[0], opt.compare[1], opt.files.empty());
  if (opt.files.empty()) {
    message("FILE is required");
    std::cerr << "Run 'brevot --help' for the options.\n";
    return 2;
  }
  // One limit for the whole run: reading, every output and the output written.
  opt.time_limit_seconds = std::strtod(time_limit.c_str(), nullptr);
  const runtime::Deadline deadline = runtime::Deadline::in_seconds(opt.time_limit_seconds);

  Status status;
  const std::vector<batch::Source> sources = read_sources(opt, status);
  std::size_t total = 0;
  for (const batch::Source& s : sources) total += s.selected.size();
  const std::vector<batch::Outcome> outcomes =
      batch::run(sources, run_settings(opt, total, minimiser, deadline));
  const std::size_t covers = report_outcomes(opt, outcomes, status);
  write_covers(opt, sources, outcomes, covers, status);
  if (opt.kmap || !opt.svg_file.empty()) write_maps(opt, outcomes, status);
  return status.code();
}

int command_line(int argc, char** argv, Minimiser minimiser) {
  // Memory or threads refused anywhere (the output text, the pool): a message, not an abort.
  try {
    return run_command_line(argc, argv, minimiser);
  } catch (const std::bad_alloc&) {
    message("out of memory");
  } catch (const std::exception& e) {
    message(e.what());
  }
  return 1;
}

}  // namespace brevot
