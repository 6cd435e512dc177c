// \brief Helpers of the whole-dialogue tests: reading and writing files,
// comparing output with expected text in which "#.######" and "# bytes" stand
// for any time and memory figure, and a temporary directory to run in.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_program.hpp"
#include "support/temp_dir.hpp"

namespace brevot::testing {

namespace fs = std::filesystem;

inline const fs::path kGolden = fs::path(BREVOT_SOURCE_DIR) / "tests" / "golden";

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spill(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline bool updating() {
  const char* u = std::getenv("BREVOT_UPDATE_GOLDEN");
  return u != nullptr && u[0] != '\0' && u[0] != '0';
}

// Replaces the run-dependent numbers by "#": both times and the memory
// figure, except a minimisation time of exactly 0 and a memory figure of
// exactly 0, which mean that no algorithm or no membership test ran.
inline std::string mask(const std::string& text) {
  static const std::regex generation("(Minterms generation time = )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex minimization(
      "(Actual minimization time = )(?!0\\.000000 )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex memory("(Runtime memory usage = )(?!0 )[0-9]+( bytes)");
  std::string s = std::regex_replace(text, generation, "$1#.######$2");
  s = std::regex_replace(s, minimization, "$1#.######$2");
  return std::regex_replace(s, memory, "$1#$2");
}

// Any number in place of "#.######" or "# bytes".
inline std::string mask_all(const std::string& text) {
  static const std::regex time("(time = )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex memory("(usage = )[0-9]+( bytes)");
  return std::regex_replace(std::regex_replace(text, time, "$1#.######$2"), memory, "$1#$2");
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

inline bool line_matches(const std::string& expected, const std::string& actual) {
  return expected == actual || (expected.find('#') != std::string::npos && expected == mask_all(actual));
}

// Empty when `actual` matches `expected` (with its wildcards), else where
// they part.
inline std::string difference(const std::string& expected, const std::string& actual,
                              bool prefix_only = false) {
  const auto e = lines_of(expected);
  const auto a = lines_of(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    if (i >= a.size()) {
      if (prefix_only) return {};
      return "line " + std::to_string(i + 1) + ": expected [" + e[i] + "], output ends";
    }
    if (i >= e.size()) return "line " + std::to_string(i + 1) + ": unexpected [" + a[i] + "]";
    const bool last_partial = prefix_only && i + 1 == a.size() && a[i].back() != '\n';
    if (line_matches(e[i], a[i]) || (last_partial && e[i].starts_with(a[i]))) continue;
    return "line " + std::to_string(i + 1) + ": expected [" + e[i] + "], got [" + a[i] + "]";
  }
  return {};
}

inline std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = slurp(entry.path());
  }
  return files;
}

// Runs a case's input in a fresh copy of its files/.
inline RunResult run_case_input(const fs::path& dir, const std::string& input, TempDir& tmp,
                                const RunOptions& options = {}) {
  if (fs::exists(dir / "files")) fs::copy(dir / "files", tmp.path, fs::copy_options::recursive);
  return run_program(tmp.path.string(), input, options);
}

}  // namespace brevot::testing
