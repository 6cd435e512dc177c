// \brief Exact mode on whole PLAs: the fewest rows each PLA's multi-output
// cover can have, with the proven bound and the time, beside known minima.
//
//   exact_rows_bench [--time-limit SECONDS] [--reference TSV] DIR_OR_PLA...
//
// One line per PLA: name, inputs, outputs, rows and literals of the cover,
// the proven lower bound, whether the cover is proven minimal, the known
// minimum from the reference table (column `minimum_rows`, `-` when none)
// and the wall and processor time of the exact search (the OFF-set included). Every cover
// is checked at cube level. The last lines count the PLAs proven and those
// at their known minimum.
//
// PLAs are read by a small reader of its own: .i .o .type (f fd fr fdr),
// rows wrapped over lines, '2' for '-', '4' for '1'; a minterm both ON and
// DC is a don't care. Multiple-valued PLAs are skipped.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "improve/exact_rows.hpp"
#include "model/algebra.hpp"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

using brevot::model::CubeSet;
using brevot::model::Shape;
namespace fs = std::filesystem;

struct PlaText {
  unsigned inputs = 0, outputs = 0;
  std::string type = "fd";
  std::vector<std::pair<std::string, std::string>> rows;
};

std::optional<PlaText> read_text(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  PlaText p;
  bool have_i = false, have_o = false;
  std::string line, pending;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '.') {
      if (first == ".i") {
        words >> p.inputs;
        have_i = true;
      } else if (first == ".o") {
        words >> p.outputs;
        have_o = true;
      } else if (first == ".type") {
        words >> p.type;
      } else if (first == ".e" || first == ".end") {
        break;
      } else if (first == ".mv" || first == ".kiss" || first == ".symbolic") {
        return std::nullopt;
      }
      continue;
    }
    if (!have_i || !have_o) return std::nullopt;
    for (char ch : line) {
      if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '|') pending += ch;
    }
    while (pending.size() >= p.inputs + p.outputs) {
      p.rows.emplace_back(pending.substr(0, p.inputs), pending.substr(p.inputs, p.outputs));
      pending.erase(0, p.inputs + p.outputs);
    }
  }
  if (!have_i || !have_o || p.outputs == 0) return std::nullopt;
  return p;
}

brevot::improve::FunctionSets to_sets(const PlaText& p) {
  const Shape shape(p.inputs, p.outputs);
  brevot::improve::FunctionSets f{CubeSet(shape), CubeSet(shape), CubeSet(shape)};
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
    if (any_on) f.on.add(inputs, on);
    if (any_dc) f.dc.add(inputs, dc);
    if (any_off) f.off.add(inputs, off);
  }
  if (off_rows) {
    CubeSet both = f.on;
    both.append(f.off);
    CubeSet rest = brevot::model::complement(both);
    f.dc.append(rest);
  }
  if (!f.dc.empty()) f.on = brevot::model::sharp(f.on, f.dc);
  return f;
}

std::map<std::string, std::string> read_reference(const std::string& path) {
  std::map<std::string, std::string> minimum;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream s(line);
    for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    for (std::size_t i = 1; i < cells.size() && i < header.size(); ++i) {
      if (header[i] == "minimum_rows") minimum[cells[0]] = cells[i];
    }
  }
  return minimum;
}

}  // namespace

int main(int argc, char** argv) {
  double limit = 60;
  std::map<std::string, std::string> reference;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc) {
      limit = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc) {
      reference = read_reference(argv[++i]);
    } else if (fs::is_directory(argv[i])) {
      std::vector<fs::path> in;
      for (const auto& e : fs::directory_iterator(argv[i])) {
        if (e.is_regular_file()) in.push_back(e.path());
      }
      std::sort(in.begin(), in.end());
      files.insert(files.end(), in.begin(), in.end());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  std::printf("%-16s %4s %4s %6s %7s %6s %6s %6s %9s %9s\n", "pla", "in", "out", "rows", "literals", "bound",
              "proven", "known", "seconds", "cpu");
  int proven = 0, known = 0, at_known = 0, wrong = 0, total = 0;
  double seconds_sum = 0;
  for (const fs::path& path : files) {
    const std::optional<PlaText> text = read_text(path);
    if (!text) continue;
    const std::string name = path.stem().string();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    const brevot::runtime::Deadline deadline = brevot::runtime::Deadline::in_seconds(limit);
    brevot::improve::FunctionSets f = to_sets(*text);
    const brevot::improve::ExactRows r = brevot::improve::minimum_rows(f, f.on, deadline);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_start;
    CubeSet ondc = f.on;
    ondc.append(f.dc);
    const bool ok = brevot::model::covers(r.cover, f.on) && brevot::model::covers(ondc, r.cover) &&
                    r.lower_bound <= r.cover.size();
    const auto ref = reference.find(name);
    const std::string known_rows = ref == reference.end() ? "-" : ref->second;
    ++total;
    seconds_sum += seconds;
    proven += r.proven_minimal;
    if (known_rows != "-") {
      ++known;
      at_known += std::to_string(r.cover.size()) == known_rows;
    }
    wrong += !ok;
    std::printf("%-16s %4u %4u %6zu %7zu %6zu %6s %6s %9.3f %9.3f%s\n", name.c_str(), text->inputs,
                text->outputs, r.cover.size(), r.cover.literals(), r.lower_bound,
                r.proven_minimal ? "yes" : "no", known_rows.c_str(), seconds, cpu, ok ? "" : "  WRONG COVER");
    std::fflush(stdout);
  }
  std::printf("%d PLAs, %d proven minimal, %d of %d at their known minimum, %d wrong, %.1f s in all\n", total,
              proven, at_known, known, wrong, seconds_sum);
  return wrong == 0 ? 0 : 1;
}
