// \brief The benchmark command: every heuristic on every problem, the slow
// input rows, and two scaling series.
//
//   brevot_bench [--problems DIR] [--repeat K] [--reference SECONDS]
//                [--methods A,B,...] [--no-problems] [--no-repetition] [--no-scaling]
//                [--csv FILE] [--quality SECONDS] [FILE...]
//
// Without files it reads every problem of DIR (default ../shared/bench/problems
// beside the source tree); a missing folder is an error. One row per problem
// and method: n, ON and DC minterms, cubes and literals of the cover, time to
// read and expand the problem, time to minimise, the peak of bytes held by the
// program's blocks during read and minimisation, and whether the cover is
// correct (ON <= cover <= ON + DC). Times are CPU seconds of the benchmark's
// thread, the smallest of K runs (default 3). When the tests are built,
// --reference also runs each heuristic's plain transcription (the reference
// of the differential tests) in a child process stopped after SECONDS, and
// adds its time, the speed-up and whether the covers agree. --csv also
// writes the problems' rows to FILE, with best and exact under --quality
// (see `write_csv`).
//
// The repetition rows are legal files that repeat one cube 65,535 times in
// both lists. The scaling series read and minimise random functions of 4,096
// to 65,535 minterms: one over 20 variables (density grows with size), one at
// constant density (half the space: ON 3/8, DC 1/8, n = 13 to 17).
//
// --quality adds a table of cover sizes: the best of the eight, best mode,
// exact mode (stopped after SECONDS) and the lower bound beside the counts of
// the field's standard minimiser in DIR/../reference.tsv, with geometric
// means of the ratios to those counts.
//
// Methods are listed once, in `methods()`; rows are gathered as `Row` values
// and printed by `print_row`, so further methods or outputs plug in there.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "algorithms/registry.hpp"
#include "brevot/brevot.hpp"
#include "io/readf.hpp"
#include "model/block.hpp"
#include "runtime/memory.hpp"
#ifdef BREVOT_BENCH_REFERENCE
#include "reference/reference.hpp"
#endif

namespace {

using brevot::Block;

// Times are the CPU time of this thread: the figures stay meaningful on a
// machine busy with other work (the program is single-threaded, so on an
// idle machine they equal the elapsed time).
double now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// ---- problems and covers -----------------------------------------------

struct Problem {
  std::string name;
  std::string text;
};

/// The two arrays a heuristic takes, read as the dialogue reads them.
struct Arrays {
  Block ondc;
  Block on;
};

/// Reads problem file text: the ON pass, a copy of its array as the ON
/// array, then the DC pass. Nothing when a list holds a cube of all X.
std::optional<Arrays> read_arrays(const std::string& text) {
  brevot::ProblemReader fp(std::string_view(text), "benchmark problem");
  brevot::Minterms m = brevot::read_minterms(fp);
  if (m.all_x != brevot::Minterms::AllX::none) return std::nullopt;
  return Arrays{std::move(m.ondc), std::move(m.on)};
}

std::size_t literals(const Block& cover) {
  std::size_t count = 0;
  for (std::size_t c = 0; c < ncubes(cover); ++c) {
    const std::string_view cube = cover.cube(c);
    count += cube.size() - static_cast<std::size_t>(std::count(cube.begin(), cube.end(), 'X'));
  }
  return count;
}

std::unordered_set<std::string> term_set(const Block& a) {
  std::unordered_set<std::string> out;
  for (std::size_t i = 0; i < a.count(); ++i) {
    out.emplace(reinterpret_cast<const char*>(a.term(i)), a.nspm());
  }
  return out;
}

/// Whether ON <= cover <= ON + DC, minterm by minterm.
bool cover_ok(const Block& cover, const Arrays& p) {
  const unsigned n = p.ondc.n();
  const unsigned nspm = p.ondc.nspm();
  const std::unordered_set<std::string> allowed = term_set(p.ondc);
  const std::unordered_set<std::string> on = term_set(p.on);
  std::unordered_set<std::string> covered;
  for (std::size_t k = 0; k < ncubes(cover); ++k) {
    const std::string_view cube = cover.cube(k);
    if (cube.size() != n) return false;
    std::vector<unsigned> xs;
    std::string base(nspm, '\0');
    for (unsigned i = 0; i < n; ++i) {
      if (cube[i] == 'X') {
        xs.push_back(i);
      } else if (cube[i] == '1') {
        base[i / 8] = static_cast<char>(base[i / 8] | (1 << (i % 8)));
      }
    }
    if (xs.size() > 16) return false;
    for (std::uint32_t t = 0; t < (std::uint32_t{1} << xs.size()); ++t) {
      std::string m = base;
      for (std::size_t j = 0; j < xs.size(); ++j) {
        if ((t >> j) & 1u) m[xs[j] / 8] = static_cast<char>(m[xs[j] / 8] | (1 << (xs[j] % 8)));
      }
      if (!allowed.count(m)) return false;
      if (on.count(m)) covered.insert(m);
    }
  }
  return covered.size() == on.size();
}

// ---- methods -----------------------------------------------------------

/// A way of minimising: the ON+DC array and the ON array in, the cover out.
struct Method {
  std::string name;
  std::function<Block(Block, Block)> run;
  int heuristic = -1;  ///< menu index of a plain heuristic (for the reference), else -1
};

/// Every method the benchmark runs, in column order.
std::vector<Method> methods() {
  std::vector<Method> out;
  int h = 0;
  for (const brevot::HeuristicEntry& entry : brevot::heuristic_table()) {
    out.push_back({std::string(entry.letter), entry.run, h++});
  }
  return out;
}

struct Timed {
  double read = 0;
  double minimise = 0;
  std::size_t peak = 0;
  Block cover;
};

/// Reads and minimises `text` with `m`, `repeat` times; the smallest times.
Timed run_timed(const std::string& text, const Method& m, int repeat) {
  Timed best;
  for (int k = 0; k < repeat; ++k) {
    Timed r;
    brevot::reset_peak_bytes();
    const std::size_t base = brevot::held_bytes();
    double start = now();
    std::optional<Arrays> p = read_arrays(text);
    r.read = now() - start;
    start = now();
    r.cover = m.run(std::move(p->ondc), std::move(p->on));
    r.minimise = now() - start;
    r.peak = brevot::peak_bytes() - base;
    if (k == 0) {
      best = std::move(r);
    } else {
      best.read = std::min(best.read, r.read);
      best.minimise = std::min(best.minimise, r.minimise);
      best.peak = std::max(best.peak, r.peak);
    }
  }
  return best;
}

// ---- the reference (built with the tests) ------------------------------

struct ReferenceRun {
  bool ran = false;       ///< a reference exists for this method
  bool finished = false;  ///< within the limit
  double seconds = 0;
  bool same = false;
};

#ifdef BREVOT_BENCH_REFERENCE
std::string cover_text(const Block& cover) {
  std::string s;
  for (std::size_t c = 0; c < ncubes(cover); ++c) {
    s += cover.cube(c);
    s += '\n';
  }
  return s;
}

// Runs the reference in a child process stopped after `limit` seconds.
ReferenceRun run_reference(const std::string& text, int h, double limit, const std::string& expected) {
  ReferenceRun out;
  out.ran = true;
  int fds[2];
  if (pipe(fds) != 0) return out;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::optional<Arrays> p = read_arrays(text);
    const double start = now();
    Block cover = brevot::reference::kReferenceHeuristics[h](std::move(p->ondc), std::move(p->on));
    const double t = now() - start;
    const std::string msg = std::to_string(t) + "\n" + cover_text(cover);
    std::size_t done = 0;
    while (done < msg.size()) {
      const ssize_t w = write(fds[1], msg.data() + done, msg.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  const auto wall = std::chrono::steady_clock::now();
  char buf[65536];
  while (true) {
    int status = 0;
    // Drain the pipe while waiting so a large cover cannot block the child.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fds[0], &set);
    timeval tv{0, 100000};
    if (select(fds[0] + 1, &set, nullptr, nullptr, &tv) > 0) {
      const ssize_t r = read(fds[0], buf, sizeof buf);
      if (r > 0) got.append(buf, static_cast<std::size_t>(r));
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      out.finished = true;
      ssize_t r;
      while ((r = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(r));
      break;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() > limit) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  close(fds[0]);
  if (!out.finished || got.empty()) {
    out.finished = false;
    return out;
  }
  const auto eol = got.find('\n');
  out.same = got.substr(eol + 1) == expected;
  out.seconds = std::stod(got.substr(0, eol));
  return out;
}
#endif

// ---- rows ----------------------------------------------------------------

/// One problem minimised by one method.
struct Row {
  std::string problem;
  unsigned n = 0;
  unsigned on = 0;
  unsigned dc = 0;
  std::string method;
  unsigned cubes = 0;
  std::size_t literals = 0;
  double read = 0;
  double minimise = 0;
  std::size_t peak = 0;
  bool ok = false;
  ReferenceRun reference;
};

void print_header(bool reference) {
  std::printf("%-14s %3s %6s %6s %5s %6s %8s %10s %10s %9s %3s", "problem", "n", "on", "dc", "alg", "cubes",
              "literals", "read_ms", "min_ms", "peak_KiB", "ok");
  if (reference) std::printf(" %10s %9s %4s", "ref_ms", "speedup", "same");
  std::printf("\n");
}

void print_row(const Row& r, bool reference) {
  std::printf("%-14s %3u %6u %6u %5s %6u %8zu %10.3f %10.3f %9.1f %3s", r.problem.c_str(), r.n, r.on, r.dc,
              r.method.c_str(), r.cubes, r.literals, r.read * 1e3, r.minimise * 1e3,
              static_cast<double>(r.peak) / 1024.0, r.ok ? "yes" : "NO");
  if (reference) {
    if (!r.reference.ran) {
      std::printf(" %10s %9s %4s", "-", "-", "-");
    } else if (!r.reference.finished) {
      std::printf(" %10s %9s %4s", "timeout", "-", "-");
    } else {
      std::printf(" %10.3f %9.0f %4s", r.reference.seconds * 1e3,
                  r.reference.seconds / std::max(r.minimise, 1e-9), r.reference.same ? "yes" : "NO");
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

/// Every method on one problem, one row each, printed as they come.
std::vector<Row> run_problem(const Problem& p, const std::vector<Method>& ms, int repeat,
                             double reference_limit) {
  std::vector<Row> rows;
  const std::optional<Arrays> arrays = read_arrays(p.text);
  if (!arrays) {
    std::printf("%-14s (a cube of all X positions: nothing to minimise)\n", p.name.c_str());
    return rows;
  }
  for (const Method& m : ms) {
    Timed t = run_timed(p.text, m, repeat);
    Row r;
    r.problem = p.name;
    r.n = arrays->on.n();
    r.on = arrays->on.count();
    r.dc = arrays->ondc.count() - r.on;
    r.method = m.name;
    r.cubes = ncubes(t.cover);
    r.literals = literals(t.cover);
    r.read = t.read;
    r.minimise = t.minimise;
    r.peak = t.peak;
    r.ok = cover_ok(t.cover, *arrays);
#ifdef BREVOT_BENCH_REFERENCE
    if (reference_limit > 0 && m.heuristic >= 0) {
      r.reference = run_reference(p.text, m.heuristic, reference_limit, cover_text(t.cover));
    }
#else
    (void)reference_limit;
#endif
    print_row(r, reference_limit > 0);
    rows.push_back(std::move(r));
  }
  return rows;
}

/// The rows as CSV with a header line, one line per problem and method:
/// function, heuristic (the method), cubes, literals, milliseconds to
/// minimise (the input of tools/plot_bench.py). False when writing fails.
bool write_csv(const std::string& path, const std::vector<Row>& rows) {
  std::ofstream out(path);
  out << "function,heuristic,cubes,literals,ms\n";
  for (const Row& r : rows) {
    out << r.problem << ',' << r.method << ',' << r.cubes << ',' << r.literals << ',' << r.minimise * 1e3
        << '\n';
  }
  return static_cast<bool>(out);
}

// ---- generated problems ----------------------------------------------------

std::string term_line(std::uint64_t t, unsigned n) {
  std::string c(n, '0');
  for (unsigned v = 0; v < n; ++v) c[n - 1 - v] = ((t >> v) & 1) ? '1' : '0';
  return c;
}

std::string problem_text(unsigned n, const std::vector<std::string>& on, const std::vector<std::string>& dc) {
  std::string text = std::to_string(n) + "\n" + std::to_string(on.size()) + "\n";
  for (const auto& c : on) text += c + "\n";
  text += std::to_string(dc.size()) + "\n";
  for (const auto& c : dc) text += c + "\n";
  return text;
}

// A random function of `n` variables with `target` ON and DC minterms in all:
// random cubes of up to six X positions, one in seven a don't-care cube.
std::string growing_density_problem(unsigned n, std::size_t target, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::set<std::uint64_t> seen;
  std::vector<std::string> on, dc;
  while (seen.size() < target) {
    std::uint64_t base = rng() & ((std::uint64_t{1} << n) - 1);
    std::uint64_t xmask = 0;
    const unsigned x = static_cast<unsigned>(rng() % 7);
    while (static_cast<unsigned>(std::popcount(xmask)) < x) xmask |= std::uint64_t{1} << (rng() % n);
    base &= ~xmask;
    // Minterms this cube adds; stop short of the target.
    std::vector<std::uint64_t> fresh;
    for (std::uint64_t sub = xmask;; sub = (sub - 1) & xmask) {
      if (!seen.count(base | sub)) fresh.push_back(base | sub);
      if (sub == 0) break;
    }
    if (seen.size() + fresh.size() > target) {
      if (fresh.empty()) continue;
      if (seen.size() + 1 > target) break;
      // Finish with single minterms.
      for (std::uint64_t t : fresh) {
        if (seen.size() >= target) break;
        seen.insert(t);
        on.push_back(term_line(t, n));
      }
      continue;
    }
    for (std::uint64_t t : fresh) seen.insert(t);
    std::string c(n, '0');
    for (unsigned v = 0; v < n; ++v) {
      c[n - 1 - v] = ((xmask >> v) & 1) ? 'X' : (((base >> v) & 1) ? '1' : '0');
    }
    (rng() % 7 == 0 ? dc : on).push_back(c);
  }
  return problem_text(n, on, dc);
}

// A random function of `n` variables holding half of its space: 3/8 of all
// minterms ON, 1/8 don't care, in random order, one minterm per line (at
// most 65,535 in all: the largest takes one don't care less).
std::string constant_density_problem(unsigned n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint64_t> all(std::size_t{1} << n);
  std::iota(all.begin(), all.end(), std::uint64_t{0});
  std::shuffle(all.begin(), all.end(), rng);
  const std::size_t on_count = all.size() * 3 / 8;
  const std::size_t dc_count = std::min(all.size() / 8, std::size_t{65535} - on_count);
  std::vector<std::string> on, dc;
  for (std::size_t i = 0; i < on_count; ++i) on.push_back(term_line(all[i], n));
  for (std::size_t i = 0; i < dc_count; ++i) dc.push_back(term_line(all[on_count + i], n));
  return problem_text(n, on, dc);
}

// One cube given 65,535 times in both lists.
std::string repeated_cube_problem(const std::string& cube) {
  const std::vector<std::string> list(65535, cube);
  return problem_text(static_cast<unsigned>(cube.size()), list, list);
}

// ---- scaling series --------------------------------------------------------

struct SeriesPoint {
  std::size_t minterms = 0;
  std::string text;
};

/// Reads and minimises every point with every method; one row per point and
/// method, with times per minterm, then the growth from the first point to
/// the last of reading and of each method.
void run_series(const std::string& title, const std::vector<SeriesPoint>& points,
                const std::vector<Method>& ms, int repeat) {
  std::printf("\nscaling: %s\n", title.c_str());
  std::printf("%8s %5s %10s %10s %12s %12s\n", "minterms", "alg", "read_ms", "min_ms", "read_ns/mt",
              "min_ns/mt");
  std::vector<double> first_min(ms.size()), last_min(ms.size());
  double first_read = 0, last_read = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const SeriesPoint& pt = points[i];
    double read = 1e30;
    for (std::size_t k = 0; k < ms.size(); ++k) {
      Timed r = run_timed(pt.text, ms[k], repeat);
      read = std::min(read, r.read);
      const auto mt = static_cast<double>(pt.minterms);
      std::printf("%8zu %5s %10.3f %10.3f %12.1f %12.1f\n", pt.minterms, ms[k].name.c_str(), r.read * 1e3,
                  r.minimise * 1e3, r.read * 1e9 / mt, r.minimise * 1e9 / mt);
      std::fflush(stdout);
      if (i == 0) first_min[k] = r.minimise;
      last_min[k] = r.minimise;
    }
    if (i == 0) first_read = read;
    last_read = read;
  }
  if (points.size() < 2) return;
  std::printf("growth %zu -> %zu minterms (%.1fx): read %.1fx", points.front().minterms,
              points.back().minterms,
              static_cast<double>(points.back().minterms) / static_cast<double>(points.front().minterms),
              last_read / std::max(first_read, 1e-9));
  for (std::size_t k = 0; k < ms.size(); ++k) {
    std::printf(", %s %.1fx", ms[k].name.c_str(), last_min[k] / std::max(first_min[k], 1e-9));
  }
  std::printf("\n");
  std::fflush(stdout);
}

std::vector<Problem> load_problems(std::vector<std::string> files, const std::string& dir, bool& failed) {
  failed = false;
  if (files.empty()) {
    if (!std::filesystem::is_directory(dir)) {
      std::fprintf(stderr,
                   "brevot_bench: the problem folder %s does not exist; give --problems DIR, problem files, "
                   "or --no-problems\n",
                   dir.c_str());
      failed = true;
      return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".dat") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      std::fprintf(stderr, "brevot_bench: the problem folder %s holds no .dat file\n", dir.c_str());
      failed = true;
      return {};
    }
  }
  std::vector<Problem> problems;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "brevot_bench: cannot read %s\n", f.c_str());
      failed = true;
      return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    problems.push_back({std::filesystem::path(f).stem().string(), ss.str()});
  }
  return problems;
}

// One line of DIR/../reference.tsv: the standard minimiser's cubes and
// literals, and the proven minimum where known (0 where not).
struct ReferenceCounts {
  std::size_t cubes = 0, literals = 0, minimum = 0;
};

std::vector<std::pair<std::string, ReferenceCounts>> read_reference_counts(const std::string& path) {
  std::vector<std::pair<std::string, ReferenceCounts>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, n, on, dc, cubes, literals, seconds, minimum;
    std::getline(fields, name, '\t');
    if (name == "name" || name.empty()) continue;
    for (std::string* f : {&n, &on, &dc, &cubes, &literals, &seconds, &minimum})
      std::getline(fields, *f, '\t');
    ReferenceCounts r;
    r.cubes = std::strtoull(cubes.c_str(), nullptr, 10);
    r.literals = std::strtoull(literals.c_str(), nullptr, 10);
    r.minimum = minimum == "-" ? 0 : std::strtoull(minimum.c_str(), nullptr, 10);
    out.push_back({name, r});
  }
  return out;
}

/// The quality table: all, best, exact and the bound against the reference counts.
/// Best and exact also go to `rows` (for --csv) with their wall times: best
/// mode runs on several threads.
void run_quality(const std::vector<Problem>& problems, const std::string& dir, double limit,
                 std::vector<Row>& rows) {
  const auto reference = read_reference_counts(dir + "/../reference.tsv");
  std::printf(
      "\nCover sizes (cubes/literals; exact stopped after %.0f s; * = proven minimal; wall seconds)\n",
      limit);
  std::printf("%-14s %12s %12s %8s %8s %12s %8s %8s %12s %7s\n", "problem", "all", "best", "bound", "best s",
              "exact", "exact s", "minimum", "standard", "ok");
  double log_best_cubes = 0, log_best_literals = 0, log_exact_cubes = 0, log_bound = 0;
  int compared = 0, bounded = 0;
  for (const Problem& p : problems) {
    std::istringstream in(p.text);
    brevot::Problem problem = brevot::read_problem_file(in, p.name);
    brevot::Params params;
    params.time_limit_seconds = limit;
    // Best and exact mode improve the eight covers on every core (wall seconds).
    params.threads = std::max(1u, std::thread::hardware_concurrency());
    brevot::Params best_params;
    best_params.threads = params.threads;
    brevot::Result all = brevot::minimise(problem, brevot::Algorithm::all);
    const auto wall = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    double w0 = wall();
    brevot::Result best = brevot::minimise(problem, brevot::Algorithm::best, best_params);
    double w1 = wall();
    brevot::Result exact = brevot::minimise(problem, brevot::Algorithm::exact, params);
    double w2 = wall();
    for (const auto& [method, result, seconds] :
         {std::tuple{"best", &best, w1 - w0}, std::tuple{"exact", &exact, w2 - w1}}) {
      Row r;
      r.problem = p.name;
      r.method = method;
      r.cubes = static_cast<unsigned>(result->cover.cubes.size());
      r.literals = result->cover.cost().literals;
      r.minimise = seconds;
      rows.push_back(std::move(r));
    }
    bool ok = brevot::verify(problem, best.cover).ok && brevot::verify(problem, exact.cover).ok;
    auto pair = [](const brevot::Cost& c, bool mark) {
      return std::to_string(c.cubes) + "/" + std::to_string(c.literals) + (mark ? "*" : "");
    };
    const ReferenceCounts* ref = nullptr;
    for (const auto& [name, r] : reference) {
      if (name == p.name) ref = &r;
    }
    std::string standard = ref ? std::to_string(ref->cubes) + "/" + std::to_string(ref->literals) : "-";
    std::string minimum = ref && ref->minimum ? std::to_string(ref->minimum) : "-";
    std::printf("%-14s %12s %12s %8zu %8.3f %12s %8.3f %8s %12s %7s\n", p.name.c_str(),
                pair(all.cover.cost(), false).c_str(), pair(best.cover.cost(), best.proven_minimal).c_str(),
                best.lower_bound.value_or(0), w1 - w0, pair(exact.cover.cost(), exact.proven_minimal).c_str(),
                w2 - w1, minimum.c_str(), standard.c_str(), ok ? "yes" : "NO");
    if (ref && ref->cubes > 0) {
      ++compared;
      log_best_cubes += std::log(double(best.cover.cubes.size()) / double(ref->cubes));
      log_best_literals += std::log(double(best.cover.cost().literals) / double(ref->literals));
      log_exact_cubes += std::log(double(exact.cover.cubes.size()) / double(ref->cubes));
    }
    if (ref && ref->minimum > 0 && best.lower_bound && *best.lower_bound > 0) {
      ++bounded;
      log_bound += std::log(double(*best.lower_bound) / double(ref->minimum));
    }
  }
  if (compared > 0) {
    std::printf(
        "geometric means over %d problems: best/standard cubes %.4f, literals %.4f; exact/standard cubes "
        "%.4f\n",
        compared, std::exp(log_best_cubes / compared), std::exp(log_best_literals / compared),
        std::exp(log_exact_cubes / compared));
  }
  if (bounded > 0) {
    std::printf("geometric mean of bound/minimum over %d problems with a known minimum: %.4f\n", bounded,
                std::exp(log_bound / bounded));
  }
}

}  // namespace

int main(int argc, char** argv) {
  double reference_limit = 0;
  double quality_limit = 0;
  int repeat = 3;
  bool with_problems = true;
  bool repetition = true;
  bool scaling = true;
  std::string dir = std::string(BREVOT_SOURCE_DIR) + "/../shared/bench/problems";
  std::string csv;
  std::string only;  // comma-separated method names, empty for all
  std::vector<std::string> files;
  const char* usage =
      "usage: %s [--problems DIR] [--repeat K] [--methods A,B,...] [--reference SECONDS] [--no-problems]\n"
      "       [--no-repetition] [--no-scaling] [--csv FILE] [--quality SECONDS] [FILE...]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reference" && i + 1 < argc) {
      reference_limit = std::stod(argv[++i]);
#ifndef BREVOT_BENCH_REFERENCE
      std::fprintf(stderr, "brevot_bench: --reference needs the tests built (BREVOT_TESTS=ON)\n");
      return 2;
#endif
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--methods" && i + 1 < argc) {
      only = "," + std::string(argv[++i]) + ",";
    } else if (arg == "--csv" && i + 1 < argc) {
      csv = argv[++i];
    } else if (arg == "--problems" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--quality" && i + 1 < argc) {
      quality_limit = std::stod(argv[++i]);
    } else if (arg == "--no-problems") {
      with_problems = false;
    } else if (arg == "--no-repetition") {
      repetition = false;
    } else if (arg == "--no-scaling") {
      scaling = false;
    } else if (arg == "--help" || arg == "-h") {
      std::printf(usage, argv[0]);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, usage, argv[0]);
      return 2;
    } else {
      files.push_back(arg);
    }
  }

  std::vector<Problem> problems;
  if (with_problems) {
    bool failed = false;
    problems = load_problems(files, dir, failed);
    if (failed) return 1;
  }
  if (repetition) {
    const std::string cube = "00000XXXXXXXXXXXXXXX";
    problems.push_back({"repeat_n20", repeated_cube_problem(cube)});
    problems.push_back({"repeat_n255", repeated_cube_problem(std::string(255 - cube.size(), '0') + cube)});
  }

  std::vector<Method> ms = methods();
  if (!only.empty()) {
    std::erase_if(ms, [&](const Method& m) { return only.find("," + m.name + ",") == std::string::npos; });
    if (ms.empty()) {
      std::fprintf(stderr, "brevot_bench: --methods names no method\n");
      return 2;
    }
  }
  if (!problems.empty()) print_header(reference_limit > 0);
  std::vector<Row> rows;
  for (const auto& p : problems) {
    for (Row& r : run_problem(p, ms, repeat, reference_limit)) rows.push_back(std::move(r));
  }
  if (quality_limit > 0 && with_problems) {
    std::vector<Problem> files_only(problems.begin(), problems.end() - (repetition ? 2 : 0));
    run_quality(files_only, dir, quality_limit, rows);
  }
  if (!csv.empty() && !write_csv(csv, rows)) {
    std::fprintf(stderr, "brevot_bench: cannot write %s\n", csv.c_str());
    return 1;
  }

  if (scaling) {
    std::vector<SeriesPoint> growing;
    for (std::size_t target : {4096u, 8192u, 16384u, 32768u, 65535u}) {
      growing.push_back({target, growing_density_problem(20, target, 2026)});
    }
    run_series("random cubes over 20 variables (density grows with size)", growing, ms, repeat);
    std::vector<SeriesPoint> constant;
    for (unsigned n = 13; n <= 17; ++n) {
      const std::size_t total = std::min<std::size_t>(std::size_t{1} << (n - 1), 65535);
      constant.push_back({total, constant_density_problem(n, 2026 + n)});
    }
    run_series("constant density, half the space (ON 3/8, DC 1/8), n = 13 to 17", constant, ms, repeat);
  }
  return 0;
}
