// \brief The multi-output engine over a folder of PLAs, beside the standard
// minimiser when its binary is given.
//
//   brevot_pla_bench [--against BINARY] [--threads N] [--time-limit SECONDS]
//                    [--no-verify] [--split-start] [--per-output-start] DIR_OR_PLA...
//
// One row per PLA: inputs, outputs, rows and input literals of the cover,
// wall time and processor time (reading, OFF-set and minimisation, in this
// process), and, with --against, the rows, literals and wall time (whole
// process) of BINARY run on the same file, then the ratios. Every cover is checked at cube level
// (ON inside cover + DC, cover inside ON + DC) unless --no-verify. The last
// lines give geometric means of the ratios and the worst PLAs.
//
// --split-start also starts from the ON cubes split one output each and
// keeps the better cover; --per-output-start also from each output minimised
// on its own by the engine, the rows merged.
//
//   brevot_pla_bench --mode best|exact [--against BINARY] [--against-limit S]
//                    [--program BREVOT] [--threads N] [--time-limit S] DIR_OR_PLA...
//
// --mode runs the library's whole-PLA minimisation instead (the library's
// reader, the per-output heuristics, the shared cover and for exact the
// search), each PLA within --time-limit, and prints rows, literals, the
// proven lower bound on rows, whether the rows are proven minimal (*), wall
// and processor time (in this process, reading included); with --against
// the same for BINARY (in exact mode run with -Dexact) stopped after
// --against-limit seconds (default 60), whole process. The summary gives
// geometric means, and for exact mode on how many PLAs each side proved the
// minimum (BINARY's exact mode finishing counts as its proof). With
// --program, the command line BREVOT also minimises each PLA as a whole
// process (-j N --time-limit S, the default algorithm or -a exact), timed as
// BINARY is: its processor time, and its rows where they differ from the
// library's; the summary compares the two whole processes.
//
// PLAs are read by a small reader of its own: .i .o .type (f fd fr fdr),
// rows wrapped over lines, '|' ignored, '2' for '-', '4' for '1', '3' for '~'; files with
// .mv, .kiss or .symbolic are skipped.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "improve/cube_loop.hpp"
#include "model/algebra.hpp"
#include "pla_modes.hpp"

namespace {

using brevot::model::CubeSet;
using brevot::model::Shape;
namespace fs = std::filesystem;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

/// Processor time of this process (all its threads), in seconds: steadier
/// than wall time on a machine others share.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Pla {
  unsigned inputs = 0, outputs = 0;
  std::string type = "fd";
  std::vector<std::pair<std::string, std::string>> rows;
};

std::optional<Pla> read_pla(const fs::path& path, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "cannot open";
    return std::nullopt;
  }
  Pla p;
  bool have_i = false, have_o = false;
  std::string line, pending;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '.') {
      if (first == ".i")
        words >> p.inputs, have_i = true;
      else if (first == ".o")
        words >> p.outputs, have_o = true;
      else if (first == ".type")
        words >> p.type;
      else if (first == ".e" || first == ".end")
        break;
      else if (first == ".mv" || first == ".kiss" || first == ".symbolic") {
        why = "multiple-valued";
        return std::nullopt;
      }
      continue;
    }
    if (!have_i || !have_o) {
      why = "cube before .i/.o";
      return std::nullopt;
    }
    for (char ch : line)
      if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '|') pending += ch;
    while (pending.size() >= p.inputs + p.outputs) {
      p.rows.emplace_back(pending.substr(0, p.inputs), pending.substr(p.inputs, p.outputs));
      pending.erase(0, p.inputs + p.outputs);
    }
  }
  if (!have_i || !have_o) {
    why = "no .i/.o";
    return std::nullopt;
  }
  return p;
}

struct Sets {
  brevot::improve::FunctionSets f;
};

Sets to_sets(const Pla& p, const brevot::runtime::Deadline& d) {
  const Shape shape(p.inputs, p.outputs);
  Sets s{{CubeSet(shape), CubeSet(shape), CubeSet(shape)}};
  const bool dc_rows = p.type.find('d') != std::string::npos;
  const bool off_rows = p.type.find('r') != std::string::npos;
  for (const auto& [in, out] : p.rows) {
    std::string inputs = in, on(out.size(), '0'), dc(out.size(), '0'), off(out.size(), '0');
    for (char& ch : inputs) {
      if (ch == '2') ch = '-';
      if (ch == '4') ch = '1';
    }
    bool any_on = false, any_dc = false, any_off = false;
    for (std::size_t k = 0; k < out.size(); ++k) {
      const char ch = out[k];
      if (ch == '1' || ch == '4') on[k] = '1', any_on = true;
      if ((ch == '-' || ch == '2') && dc_rows) dc[k] = '1', any_dc = true;
      if (ch == '0' && off_rows) off[k] = '1', any_off = true;
    }
    if (any_on) s.f.on.add(inputs, on);
    if (any_dc) s.f.dc.add(inputs, dc);
    if (any_off) s.f.off.add(inputs, off);
  }
  if (off_rows) {
    // DC is what neither ON nor OFF holds.
    CubeSet both = s.f.on;
    both.append(s.f.off);
    CubeSet rest = brevot::model::complement(both, d);
    if (dc_rows)
      s.f.dc.append(rest);
    else
      s.f.dc = std::move(rest);
  }
  // Without OFF rows the engine computes the OFF-set itself, when it is small enough.
  return s;
}

bool verify(const brevot::improve::FunctionSets& f, const CubeSet& cover) {
  CubeSet cover_dc = cover;
  cover_dc.append(f.dc);
  if (!brevot::model::covers(cover_dc, f.on)) return false;
  CubeSet on_dc = f.on;
  on_dc.append(f.dc);
  return brevot::model::covers(on_dc, cover);
}

/// Each ON cube split into one cube per output it feeds.
CubeSet split_outputs(const CubeSet& on) {
  const Shape& s = on.shape();
  CubeSet out(s);
  for (std::size_t i = 0; i < on.size(); ++i)
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!brevot::model::output(s, on[i], k)) continue;
      brevot::model::Word* q = out.add();
      std::copy(on[i], on[i] + s.input_words, q);
      brevot::model::set_output(s, q, k, true);
    }
  return out;
}

/// Each output minimised on its own by the engine, the covers' rows merged
/// where their inputs are equal.
CubeSet per_output_start(const brevot::improve::FunctionSets& f, const brevot::improve::LoopSettings& loop) {
  const Shape& s = f.on.shape();
  CubeSet out(s);
  for (unsigned k = 0; k < s.outputs; ++k) {
    brevot::improve::FunctionSets one;
    one.on = brevot::model::output_function(f.on, k);
    one.dc = brevot::model::output_function(f.dc, k);
    if (!f.off.empty()) one.off = brevot::model::output_function(f.off, k);
    const CubeSet cover = brevot::improve::minimise_cover(one, one.on, loop);
    for (std::size_t i = 0; i < cover.size(); ++i) {
      bool merged = false;
      for (std::size_t r = 0; r < out.size() && !merged; ++r) {
        if (!std::equal(cover[i], cover[i] + s.input_words, out[r])) continue;
        brevot::model::set_output(s, out[r], k, true);
        merged = true;
      }
      if (merged) continue;
      brevot::model::Word* q = out.add();
      std::copy(cover[i], cover[i] + s.input_words, q);
      brevot::model::set_output(s, q, k, true);
    }
  }
  return out;
}

double ratio(double a, double b) { return b > 0 ? a / b : (a > 0 ? INFINITY : 1.0); }

}  // namespace

int main(int argc, char** argv) {
  PlaModeOptions modes;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--mode" && a + 1 < argc) {
      modes.mode = argv[++a];
    } else if (arg == "--against" && a + 1 < argc) {
      modes.against = argv[++a];
    } else if (arg == "--program" && a + 1 < argc) {
      modes.program = argv[++a];
    } else if (arg == "--against-limit" && a + 1 < argc) {
      modes.against_limit = std::stod(argv[++a]);
    } else if (arg == "--threads" && a + 1 < argc) {
      modes.threads = static_cast<unsigned>(std::stoul(argv[++a]));
    } else if (arg == "--time-limit" && a + 1 < argc) {
      modes.limit = std::stod(argv[++a]);
    } else if (fs::is_directory(arg)) {
      for (const auto& e : fs::directory_iterator(arg))
        if (e.is_regular_file()) modes.files.push_back(e.path());
    } else {
      modes.files.push_back(arg);
    }
  }
  if (modes.mode == "best" || modes.mode == "exact") {
    std::sort(modes.files.begin(), modes.files.end());
    return run_pla_mode(modes);
  }
  std::string against;
  unsigned threads = 1;
  double limit = 60;
  bool check = true, split = false, per_output = false;
  std::vector<fs::path> files;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--against" && a + 1 < argc)
      against = argv[++a];
    else if (arg == "--threads" && a + 1 < argc)
      threads = static_cast<unsigned>(std::stoul(argv[++a]));
    else if (arg == "--time-limit" && a + 1 < argc)
      limit = std::stod(argv[++a]);
    else if (arg == "--no-verify")
      check = false;
    else if (arg == "--split-start")
      split = true;
    else if (arg == "--per-output-start")
      per_output = true;
    else if (fs::is_directory(arg)) {
      for (const auto& e : fs::directory_iterator(arg))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (fs::is_regular_file(arg)) {
      files.push_back(arg);
    } else {
      std::fprintf(
          stderr, "usage: %s [--against BINARY] [--threads N] [--time-limit S] [--no-verify] DIR_OR_PLA...\n",
          argv[0]);
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  std::printf("%-14s %4s %4s | %6s %7s %8s %7s %s", "pla", "in", "out", "rows", "lits", "seconds", "cpu",
              "ok");
  if (!against.empty())
    std::printf(" | %6s %7s %8s | %6s %6s %7s", "rows", "lits", "seconds", "rows", "lits", "time");
  std::printf("\n");
  double log_rows = 0, log_lits = 0, log_time = 0, log_time20 = 0;
  std::size_t compared = 0, compared20 = 0, more_rows = 0, fewer_rows = 0, failed = 0;
  double our_slowest = 0;
  std::string our_slowest_name;
  for (const auto& file : files) {
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    const auto pla = read_pla(file, why);
    if (!pla) {
      std::printf("%-14s skipped: %s\n", file.filename().c_str(), why.c_str());
      continue;
    }
    const auto deadline = brevot::runtime::Deadline::in_seconds(limit);
    CubeSet cover;
    Sets sets;
    try {
      sets = to_sets(*pla, deadline);
      std::vector<CubeSet> starts{sets.f.on};
      if (split) starts.push_back(split_outputs(sets.f.on));
      if (per_output) starts.push_back(per_output_start(sets.f, {deadline, threads}));
      cover = brevot::improve::best_cover(sets.f, starts, {deadline, threads});
    } catch (const brevot::runtime::Interrupted&) {
      std::printf("%-14s OFF-set unfinished after %.0f s\n", file.filename().c_str(), limit);
      ++failed;
      continue;
    }
    const double ours = seconds_since(start);
    const double cpu = cpu_seconds() - cpu_start;
    const bool ok = !check || verify(sets.f, cover);
    failed += !ok;
    if (ours > our_slowest) our_slowest = ours, our_slowest_name = file.filename().string();
    std::printf("%-14s %4u %4u | %6zu %7zu %8.3f %7.3f %s", file.filename().c_str(), pla->inputs,
                pla->outputs, cover.size(), cover.literals(), ours, cpu, check ? (ok ? "ok" : "WRONG") : "-");
    if (!against.empty()) {
      const Theirs t = run_binary(against, {}, file, 1e9);
      if (t.finished) {
        const double rr = ratio(static_cast<double>(cover.size()), static_cast<double>(t.rows));
        const double lr = ratio(static_cast<double>(cover.literals()), static_cast<double>(t.literals));
        const double tr = ours / t.seconds;
        std::printf(" | %6zu %7zu %8.3f | %6.3f %6.3f %7.3f%s", t.rows, t.literals, t.seconds, rr, lr, tr,
                    cover.size() > t.rows ? "  MORE ROWS" : "");
        if (t.rows > 0 && cover.size() > 0) {
          log_rows += std::log(rr);
          log_lits += std::log(std::max(lr, 1e-9));
          log_time += std::log(tr);
          ++compared;
          if (t.seconds >= 0.02) log_time20 += std::log(tr), ++compared20;
        }
        more_rows += cover.size() > t.rows;
        fewer_rows += cover.size() < t.rows;
      } else {
        std::printf(" | failed");
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("slowest: %s %.3f s; wrong or unfinished covers: %zu\n", our_slowest_name.c_str(), our_slowest,
              failed);
  if (compared > 0) {
    std::printf("geometric means over %zu PLAs: rows %.4f, literals %.4f, time %.4f", compared,
                std::exp(log_rows / static_cast<double>(compared)),
                std::exp(log_lits / static_cast<double>(compared)),
                std::exp(log_time / static_cast<double>(compared)));
    if (compared20 > 0)
      std::printf(" (time %.4f over the %zu taking at least 20 ms there)", std::exp(log_time20 / compared20),
                  compared20);
    std::printf("\nmore rows on %zu, fewer on %zu\n", more_rows, fewer_rows);
  }
  return failed == 0 ? 0 : 1;
}
