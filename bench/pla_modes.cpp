// \brief The library's best or exact mode on whole PLAs, beside the standard
// minimiser's default or exact mode (see brevot_pla_bench.cpp's head).
#include "pla_modes.hpp"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the library's best or exact minimisation on each PLA in this process, times and checks it,
// and optionally runs two other programs on the same file as child processes. `run_binary` forks,
// caps the child with a real-time timer, captures its standard output through a pipe and counts
// the rows and input literals of the PLA it prints. `run_pla_mode` prints one line per PLA and
// keeps the ratios between the two sides in `Mean` accumulators, which become the geometric means
// of the summary. Child processes are timed on wall clock and through `wait4`, never through this
// process's clocks.
double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Counts the processor time of all this process's threads, but never its children's, so the
// figures for `run_binary`'s children come only from `wait4`.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

// Runs `binary` with `args`, then the PLA path as its last argument. `finished` stays false when
// the pipe cannot be made, when exec fails, when the timer kills the child or when it exits
// non-zero. The times are filled in whenever a child was waited for.
Theirs run_binary(const std::string& binary, const std::vector<std::string>& args, const fs::path& pla,
                  double limit) {
  Theirs t;
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return t;
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  words.push_back(pla.string());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The clock starts before `fork`, so the wall time includes the child's start-up.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fd[1], 1);
    close(pipe_fd[0]);
    close(pipe_fd[1]);
    // An `ITIMER_REAL` timer survives `execv`, and the default action of `SIGALRM` ends the
    // program once `limit` has passed. For example, 2.5 gives 2 s and 500000 µs. A limit of 0 arms
    // no timer, so the child then runs unbounded.
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(limit);
    timer.it_value.tv_usec = static_cast<suseconds_t>((limit - std::floor(limit)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
    execv(binary.c_str(), argv.data());
    // This line is reached only when `execv` fails; exit code 127 makes the parent treat the run
    // as unfinished.
    _exit(127);
  }
  // The parent must drop its own write end, or `read` never sees end-of-file and blocks after the
  // child exits.
  close(pipe_fd[1]);
  std::string text;
  char buf[65536];
  // All output is drained before `wait4`, so a child writing more than the pipe holds cannot block
  // forever.
  for (ssize_t got; (got = read(pipe_fd[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(got));
  close(pipe_fd[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.seconds = seconds_since(start);
  t.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  // A child ended by the timer's signal or by a non-zero exit returns here with no rows or
  // literals parsed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
  std::istringstream lines(text);
  std::string line;
  unsigned inputs = 0;
  // Every non-empty line not starting with '.' or '#' counts as one row. Its literals are the '0'
  // and '1' among the first `.i` characters once spaces are removed; for example, after `.i 3` the
  // line `1-0 1` gives the row "1-01" with 2 literals. Rows met before `.i` add no literals.
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == ".i") words >> inputs;
    if (first[0] == '.' || first[0] == '#') continue;
    std::string row;
    for (char ch : line)
      if (!std::isspace(static_cast<unsigned char>(ch))) row += ch;
    ++t.rows;
    for (unsigned j = 0; j < inputs && j < row.size(); ++j) t.literals += row[j] == '0' || row[j] == '1';
  }
  t.finished = true;
  return t;
}

namespace {

/// Sums of logarithms for geometric means.
struct Mean {
  // Only positive, finite ratios are kept, and `value` is NAN when none were. For example, the
  // ratios 2 and 0.5 give a mean of 1.
  double sum = 0;
  std::size_t n = 0;
  void add(double ratio) {
    if (ratio > 0 && std::isfinite(ratio)) sum += std::log(ratio), ++n;
  }
  double value() const { return n ? std::exp(sum / static_cast<double>(n)) : NAN; }
};

}  // namespace

// Returns 1 when any cover failed its check, and 0 otherwise.
int run_pla_mode(const PlaModeOptions& o) {
  const bool exact = o.mode == "exact";
  const brevot::Algorithm algorithm = exact ? brevot::Algorithm::exact : brevot::Algorithm::best;
  const std::string their_mode = exact ? "-Dexact" : "";
  const std::vector<std::string> their_args =
      exact ? std::vector<std::string>{their_mode} : std::vector<std::string>{};
  char number[32];
  // `%.17g` passes the limit to the child's command line without rounding it.
  std::snprintf(number, sizeof number, "%.17g", o.limit);
  std::vector<std::string> our_args{"-j", std::to_string(o.threads), "--time-limit", number};
  if (exact) our_args.insert(our_args.end(), {"-a", "exact"});
  std::printf("mode %s, time limit %.3g s a PLA, %u thread(s)", o.mode.c_str(), o.limit, o.threads);
  if (!o.against.empty())
    std::printf("; against %s%s%s, stopped after %.3g s", o.against.c_str(), exact ? " " : "",
                their_mode.c_str(), o.against_limit);
  std::printf("\n%-14s %4s %4s | %6s %7s %6s %3s %8s %8s %2s", "pla", "in", "out", "rows", "lits", "bound",
              "prv", "seconds", "cpu", "ok");
  if (!o.against.empty())
    std::printf(" | %6s %7s %8s %8s | %6s %6s %7s", "rows", "lits", "seconds", "cpu", "rows", "lits", "time");
  std::printf("\n");
  Mean rows_ratio, lits_ratio, time_ratio, cpu_ratio, time20_ratio, bound_quality;
  Mean process_cpu, process_wall;  // our command line against theirs, whole processes
  std::size_t process_over_twice = 0;
  double slowest_process = 0;
  std::string slowest_process_name;
  std::size_t plas = 0, wrong = 0, proven = 0, more_rows = 0, fewer_rows = 0;
  std::size_t they_finished = 0, both_proven = 0, we_faster = 0, only_we_proved = 0;
  std::vector<std::string> missed;  // proven by them, not by us
  double slowest = 0, total = 0, worst_overrun = 0;
  std::string slowest_name, overrun_name;
  for (const fs::path& file : o.files) {
    const std::string name = file.filename().string();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    brevot::Pla pla;
    brevot::PlaResult r;
    // A PLA whose reading or minimisation throws `brevot::Error` is skipped and not counted in any
    // total.
    try {
      pla = brevot::read_pla(file.string());
      brevot::Params params;
      params.time_limit_seconds = o.limit;
      params.threads = o.threads;
      r = brevot::minimise(pla, algorithm, params);
    } catch (const brevot::Error& e) {
      std::printf("%-14s skipped: %s\n", name.c_str(), e.what());
      continue;
    }
    const double ours = seconds_since(start), our_cpu = cpu_seconds() - cpu_start;
    ++plas;
    total += ours;
    if (ours > slowest) slowest = ours, slowest_name = name;
    // Only a run longer than the limit is recorded, because `worst_overrun` starts at 0.
    if (ours - o.limit > worst_overrun) worst_overrun = ours - o.limit, overrun_name = name;
    // A cover counts as right only when it verifies, a lower bound exists and that bound does not
    // exceed the rows.
    const bool ok = brevot::verify(pla, r.cover).ok && r.lower_bound && *r.lower_bound <= r.cover.size();
    wrong += !ok;
    proven += r.proven_minimal;
    const std::size_t bound = r.lower_bound.value_or(0);
    // The bound is raised to at least 1, so a missing bound counts as 1. For example, a bound of 8
    // over 10 rows adds 0.8.
    if (!r.cover.empty())
      bound_quality.add(static_cast<double>(std::max<std::size_t>(bound, 1)) /
                        static_cast<double>(r.cover.size()));
    std::printf("%-14s %4u %4u | %6zu %7zu %6zu %3s %8.3f %8.3f %2s", name.c_str(), pla.inputs, pla.outputs,
                r.cover.size(), r.cover.literals(), bound, r.proven_minimal ? "*" : "", ours, our_cpu,
                ok ? "ok" : "WRONG");
    Theirs process;
    // The extra 10 s lets the program's own time limit act before the timer kills it.
    if (!o.program.empty()) process = run_binary(o.program, our_args, file, o.limit + 10);
    if (!o.against.empty()) {
      const Theirs t = run_binary(o.against, their_args, file, o.against_limit);
      // Whole-process ratios need both children to finish. Processor times are floored at 0.1 ms,
      // so near-zero times cannot make a ratio zero or infinite.
      if (t.finished && process.finished) {
        process_cpu.add(std::max(process.cpu, 1e-4) / std::max(t.cpu, 1e-4));
        process_wall.add(process.seconds / t.seconds);
        if (t.seconds >= 0.02 && process.seconds > 2 * t.seconds) ++process_over_twice;
      }
      if (t.finished) {
        ++they_finished;
        // The denominators are clamped to 1 only for printing; the means take a ratio only when
        // both sides have rows.
        const double rr =
            static_cast<double>(r.cover.size()) / static_cast<double>(std::max<std::size_t>(t.rows, 1));
        const double lr = static_cast<double>(r.cover.literals()) /
                          static_cast<double>(std::max<std::size_t>(t.literals, 1));
        std::printf(" | %6zu %7zu %8.3f %8.3f | %6.3f %6.3f %7.3f", t.rows, t.literals, t.seconds, t.cpu, rr,
                    lr, ours / t.seconds);
        if (t.rows > 0 && !r.cover.empty()) {
          rows_ratio.add(rr);
          lits_ratio.add(lr);
        }
        time_ratio.add(ours / t.seconds);
        cpu_ratio.add(std::max(our_cpu, 1e-4) / std::max(t.cpu, 1e-4));
        if (t.seconds >= 0.02) time20_ratio.add(ours / t.seconds);
        more_rows += r.cover.size() > t.rows;
        fewer_rows += r.cover.size() < t.rows;
        // In exact mode the other program finishing counts as its proof of the minimum. Each such
        // PLA is either proven here too or listed in `missed`.
        if (exact) {
          if (r.proven_minimal) {
            ++both_proven;
            we_faster += ours < t.seconds;
          } else {
            missed.push_back(name);
          }
        }
        if (r.cover.size() > t.rows) std::printf("  MORE ROWS");
      } else {
        std::printf(" | %6s %7s %8.3f %8.3f |", "-", "-", t.seconds, t.cpu);
        // The other side did not finish, so a proof here counts as one only this side has.
        only_we_proved += exact && r.proven_minimal;
      }
    }
    if (!o.program.empty()) {
      std::printf(" | process %8.3f %8.3f", process.seconds, process.cpu);
      // The program's rows are printed only when they differ from the library's.
      if (!process.finished)
        std::printf(" FAILED");
      else if (process.rows != r.cover.size())
        std::printf(" %zu rows", process.rows);
      if (process.finished && process.seconds > slowest_process)
        slowest_process = process.seconds, slowest_process_name = name;
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf(
      "%zu PLAs, %zu proven minimal, %zu wrong; %.1f s in all, slowest %s %.3f s, most over the limit %s "
      "%+.3f s\n",
      plas, proven, wrong, total, slowest_name.c_str(), slowest, overrun_name.c_str(), worst_overrun);
  // The mean is NAN when every cover was empty.
  std::printf("bound / rows, geometric mean: %.4f\n", bound_quality.value());
  if (!o.against.empty()) {
    std::printf(
        "against it, geometric means over the %zu PLAs it finished: rows %.4f, literals %.4f, wall time %.4f "
        "(%.4f over the %zu taking at least 20 ms), processor time %.4f; more rows on %zu, fewer on %zu\n",
        they_finished, rows_ratio.value(), lits_ratio.value(), time_ratio.value(), time20_ratio.value(),
        time20_ratio.n, cpu_ratio.value(), more_rows, fewer_rows);
    if (!o.program.empty())
      std::printf(
          "whole processes, %s against it over %zu PLAs: processor time %.4f, wall time %.4f; over twice its "
          "wall time (where it takes at least 20 ms) on %zu; slowest %s %.3f s\n",
          o.program.c_str(), process_cpu.n, process_cpu.value(), process_wall.value(), process_over_twice,
          slowest_process_name.c_str(), slowest_process);
    if (exact) {
      std::printf(
          "its exact mode finished on %zu; proven here on %zu of those (in less wall time on %zu), and on "
          "%zu "
          "it did not finish\n",
          they_finished, both_proven, we_faster, only_we_proved);
      if (!missed.empty()) {
        std::printf("finished there, not proven here:");
        for (const std::string& m : missed) std::printf(" %s", m.c_str());
        std::printf("\n");
      }
    }
  }
  return wrong == 0 ? 0 : 1;
}
