// \brief Figures of the cube-level operations on PLA files.
//
//   brevot_algebra_bench [--seconds S] FILE.pla... [FILE.pla=RESULT.pla...]
//
// For each PLA, with F its ON-set and D its don't-care set (all outputs at
// once): the cubes read, the time to complement F + D (stopped after S
// seconds, default 10), and the time of the checks a verification makes:
// F + D + complement covers everything (a tautology), and F + D covers F
// cube by cube (a `!` after a figure: the complement meets F + D, or a check
// said no). With `A=B`, B (a cover of A, e.g. a minimised result) is
// compared with A: B covers F, and F + D covers B. Times are wall seconds,
// the smallest of up to five runs.
//
// The PLA reading here is a small one of its own: .i, .o, .type, rows that
// may wrap over lines; .phase and multiple-valued files are not read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/algebra.hpp"

namespace {

using brevot::model::CubeSet;
using brevot::model::Shape;

struct Pla {
  CubeSet on, dc, off;
  bool has_off = false;
};

bool read_pla(const std::string& path, Pla& pla) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot open\n";
    return false;
  }
  unsigned inputs = 0, outputs = 0;
  std::string type = "fd", line, pending;
  std::vector<std::string> rows;
  bool shaped = false;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '.') {
      if (first == ".i") words >> inputs;
      if (first == ".o") words >> outputs;
      if (first == ".type") words >> type;
      if (first == ".mv" || first == ".kiss" || first == ".symbolic") {
        std::cerr << path << ": multiple-valued, skipped\n";
        return false;
      }
      if (first == ".e" || first == ".end") break;
      continue;
    }
    if (std::string("01-~234").find(first[0]) == std::string::npos) continue;  // a name line
    shaped = true;
    for (char ch : line)
      if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '|') pending += ch;
    while (pending.size() >= inputs + outputs) {
      rows.push_back(pending.substr(0, inputs + outputs));
      pending.erase(0, inputs + outputs);
    }
  }
  if (!shaped && inputs == 0) return false;
  const Shape s(inputs, outputs);
  pla.on = CubeSet(s);
  pla.dc = CubeSet(s);
  pla.off = CubeSet(s);
  pla.has_off = type.find('r') != std::string::npos;
  const bool dc_given = type.find('d') != std::string::npos;
  for (const std::string& row : rows) {
    const std::string in_part = row.substr(0, inputs), out_part = row.substr(inputs);
    std::string on(outputs, '0'), dc(outputs, '0'), off(outputs, '0');
    bool any_on = false, any_dc = false, any_off = false;
    for (unsigned k = 0; k < outputs; ++k) {
      const char c = out_part[k];
      if (c == '1' || c == '4') on[k] = '1', any_on = true;
      if ((c == '-' || c == '2') && dc_given) dc[k] = '1', any_dc = true;
      if (c == '0' && pla.has_off) off[k] = '1', any_off = true;
    }
    try {
      if (any_on) pla.on.add(in_part, on);
      if (any_dc) pla.dc.add(in_part, dc);
      if (any_off) pla.off.add(in_part, off);
    } catch (const std::exception& e) {
      std::cerr << path << ": " << e.what() << "\n";
      return false;
    }
  }
  return true;
}

// Smallest wall time in seconds of up to five runs of `f` (fewer once a second has gone).
double best_time(const std::function<void()>& f) {
  double best = 1e300, total = 0;
  for (int run = 0; run < 5 && total < 1.0; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, t);
    total += t;
  }
  return best;
}

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::vector<std::string> files;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--seconds" && a + 1 < argc)
      seconds = std::atof(argv[++a]);
    else
      files.push_back(arg);
  }
  if (files.empty()) {
    std::cerr << "usage: brevot_algebra_bench [--seconds S] FILE.pla... [FILE.pla=RESULT.pla...]\n";
    return 2;
  }
  std::printf("%-14s %5s %4s %6s %6s | %9s %9s| %9s %9s | %9s %9s\n", "pla", "in", "out", "F", "D", "compl s",
              "cubes", "taut s", "F<=F+D s", "B>=F s", "F+D>=B s");
  for (const std::string& arg : files) {
    const auto eq = arg.find('=');
    const std::string path = arg.substr(0, eq);
    Pla pla;
    if (!read_pla(path, pla)) continue;
    CubeSet care = pla.on;
    care.append(pla.dc);
    if (pla.has_off) {
      // The don't-cares are what neither ON nor OFF holds.
      CubeSet given = care;
      given.append(pla.off);
      const CubeSet rest = brevot::model::complement(given);
      pla.dc.append(rest);
      care.append(rest);
    }
    const Shape& s = care.shape();
    std::printf("%-14s %5u %4u %6zu %6zu |", base_name(path).c_str(), s.inputs, s.outputs, pla.on.size(),
                pla.dc.size());

    CubeSet off;
    bool stopped = false;
    const double t_comp = best_time([&] {
      try {
        off = brevot::model::complement(care, brevot::runtime::Deadline::in_seconds(seconds));
      } catch (const brevot::runtime::Interrupted&) {
        stopped = true;
      }
    });
    if (stopped)
      std::printf(" %9s %8s |", ">limit", "-");
    else
      std::printf(" %9.4f %8zu%s|", t_comp, off.size(),
                  brevot::model::intersection(care, off).empty() ? " " : "!");

    if (!stopped) {
      CubeSet all = care;
      all.append(off);
      bool taut = false;
      const double t_taut = best_time([&] { taut = brevot::model::tautology(all); });
      std::printf(" %8.4f%s", t_taut, taut ? " " : "!");
    } else {
      std::printf(" %9s", "-");
    }
    bool inside = false;
    const double t_cov = best_time([&] { inside = brevot::model::covers(care, pla.on); });
    std::printf(" %8.4f%s |", t_cov, inside ? " " : "!");

    if (eq != std::string::npos) {
      Pla result;
      if (read_pla(arg.substr(eq + 1), result) && result.on.shape() == s) {
        bool a = false, b = false;
        const double t_a = best_time([&] { a = brevot::model::covers(result.on, pla.on); });
        const double t_b = best_time([&] { b = brevot::model::covers(care, result.on); });
        std::printf(" %8.4f%s %8.4f%s", t_a, a ? " " : "!", t_b, b ? " " : "!");
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
