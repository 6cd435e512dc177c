// \brief The benchmark command: every heuristic on every problem, and a
// scaling series.
//
//   brevot_bench [--reference SECONDS] [--no-scaling] [FILE...]
//
// Without files it reads every problem of ../shared/bench/problems (from the
// source tree). One row per problem and heuristic: n, ON and DC minterms,
// cubes and literals of the cover, time to read and expand the problem, time
// to minimise, the peak of bytes held by the program's blocks during read and
// minimisation, and whether the cover is correct. Times are CPU seconds of
// the benchmark's thread. With --reference, each
// heuristic's plain transcription (the reference of the differential tests)
// runs too, in a child process stopped after SECONDS; its time, the speed-up
// and whether the covers agree are added. The scaling series reads and
// minimises the same kind of random function at 4,096 to 65,535 minterms.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/cuvant.hpp"
#include "reference/cover_check.hpp"
#include "reference/random_problem.hpp"
#include "reference/reference.hpp"
#include "model/block.hpp"
#include "runtime/memory.hpp"

namespace {

using brevot::Block;

// Times are the CPU time of this thread: the figures stay meaningful on a
// machine busy with other work (the program is single-threaded, so on an
// idle machine they equal the elapsed time).
struct Clock {
  using time_point = double;
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};

double seconds_since(Clock::time_point start) { return Clock::now() - start; }

struct Problem {
  std::string name;
  std::string text;
};

using brevot::reference::ProblemArrays;
using brevot::reference::read_problem;

std::size_t literals(const Block& cover) {
  std::size_t count = 0;
  for (std::size_t c = 0; c < ncubes(cover); ++c) {
    const std::string_view cube = cover.cube(c);
    count += cube.size() - static_cast<std::size_t>(std::count(cube.begin(), cube.end(), 'X'));
  }
  return count;
}

std::string cover_text(const Block& cover) {
  std::string s;
  for (std::size_t c = 0; c < ncubes(cover); ++c) {
    s += cover.cube(c);
    s += '\n';
  }
  return s;
}

struct Timed {
  double read = 0;
  double minimise = 0;
  std::size_t peak = 0;
  Block cover;
};

Timed run_fast(const std::string& text, int h) {
  Timed r;
  brevot::reset_peak_bytes();
  const std::size_t base = brevot::held_bytes();
  auto start = Clock::now();
  std::optional<ProblemArrays> p = read_problem(text);
  r.read = seconds_since(start);
  start = Clock::now();
  r.cover = brevot::kHeuristics[h](std::move(p->ondc), std::move(p->on));
  r.minimise = seconds_since(start);
  r.peak = brevot::peak_bytes() - base;
  return r;
}

// Runs the reference in a child process; returns its time, or a negative
// number when it did not finish within `limit` seconds. `same` tells whether
// its cover equals `expected`.
double run_reference(const std::string& text, int h, double limit, const std::string& expected, bool& same) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::optional<ProblemArrays> p = read_problem(text);
    const auto start = Clock::now();
    Block cover = brevot::reference::kReferenceHeuristics[h](std::move(p->ondc), std::move(p->on));
    const double t = seconds_since(start);
    const std::string out = std::to_string(t) + "\n" + cover_text(cover);
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t w = write(fds[1], out.data() + done, out.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  const auto wall = std::chrono::steady_clock::now();
  bool finished = false;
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
      finished = true;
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
  if (!finished || got.empty()) return -1;
  const auto eol = got.find('\n');
  same = got.substr(eol + 1) == expected;
  return std::stod(got.substr(0, eol));
}

// A random function of `n` variables with `target` ON and DC minterms in all:
// random cubes of up to six X positions, one in seven a don't-care cube.
std::string scaling_problem(unsigned n, std::size_t target, std::uint64_t seed) {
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
        std::string c(n, '0');
        for (unsigned v = 0; v < n; ++v) c[n - 1 - v] = ((t >> v) & 1) ? '1' : '0';
        on.push_back(c);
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
  std::string text = std::to_string(n) + "\n" + std::to_string(on.size()) + "\n";
  for (auto& c : on) text += c + "\n";
  text += std::to_string(dc.size()) + "\n";
  for (auto& c : dc) text += c + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  double reference_limit = 0;
  bool scaling = true;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--reference" && i + 1 < argc) {
      reference_limit = std::stod(argv[++i]);
    } else if (arg == "--no-scaling") {
      scaling = false;
    } else if (arg == "--help" || arg == "-h") {
      std::printf("usage: %s [--reference SECONDS] [--no-scaling] [FILE...]\n", argv[0]);
      return 0;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    const std::filesystem::path dir =
        std::filesystem::path(BREVOT_SOURCE_DIR) / ".." / "shared" / "bench" / "problems";
    if (std::filesystem::is_directory(dir)) {
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".dat") files.push_back(entry.path().string());
      }
    }
    std::sort(files.begin(), files.end());
  }

  std::vector<Problem> problems;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", f.c_str());
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    problems.push_back({std::filesystem::path(f).stem().string(), ss.str()});
  }

  std::printf("%-14s %3s %6s %6s %3s %6s %8s %10s %10s %9s %3s", "problem", "n", "on", "dc", "alg", "cubes",
              "literals", "read_ms", "min_ms", "peak_KiB", "ok");
  if (reference_limit > 0) std::printf(" %10s %9s %4s", "ref_ms", "speedup", "same");
  std::printf("\n");
  for (const auto& p : problems) {
    const std::optional<ProblemArrays> arrays = read_problem(p.text);
    if (!arrays) {
      std::printf("%-14s (a cube of all X positions: nothing to minimise)\n", p.name.c_str());
      continue;
    }
    const unsigned on = arrays->on.count();
    const unsigned dc = arrays->ondc.count() - on;
    for (int h = 0; h < 8; ++h) {
      Timed r = run_fast(p.text, h);
      const bool ok = brevot::reference::cover_fault(r.cover, arrays->ondc, arrays->on).empty();
      std::printf("%-14s %3u %6u %6u %3c %6u %8zu %10.3f %10.3f %9.1f %3s", p.name.c_str(), arrays->on.n(),
                  on, dc, 'A' + h, unsigned{ncubes(r.cover)}, literals(r.cover), r.read * 1e3,
                  r.minimise * 1e3, static_cast<double>(r.peak) / 1024.0, ok ? "yes" : "NO");
      if (reference_limit > 0) {
        bool same = false;
        const double ref = run_reference(p.text, h, reference_limit, cover_text(r.cover), same);
        if (ref < 0) {
          std::printf(" %10s %9s %4s", "timeout", "-", "-");
        } else {
          std::printf(" %10.3f %9.0f %4s", ref * 1e3, ref / std::max(r.minimise, 1e-9), same ? "yes" : "NO");
        }
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  if (scaling) {
    std::printf("\nscaling: random cubes over 20 variables\n");
    std::printf("%8s %3s %10s %10s %12s %12s\n", "minterms", "alg", "read_ms", "min_ms", "read_ns/mt",
                "min_ns/mt");
    for (std::size_t target : {4096u, 8192u, 16384u, 32768u, 65535u}) {
      const std::string text = scaling_problem(20, target, 2026);
      for (int h = 0; h < 8; ++h) {
        Timed r = run_fast(text, h);
        std::printf("%8zu %3c %10.3f %10.3f %12.1f %12.1f\n", target, 'A' + h, r.read * 1e3, r.minimise * 1e3,
                    r.read * 1e9 / static_cast<double>(target),
                    r.minimise * 1e9 / static_cast<double>(target));
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
