// Whole dialogues: every directory under tests/golden is one case.
//
//   stdin            the bytes typed, fed through a pipe
//   files/           copied into a fresh directory where the program runs
//   expected/stdout  what the program prints
//   expected/status  its exit status
//   expected/files/  every file it creates or changes, with its content
//
// Output is compared byte for byte, except that in an expected line holding
// "#.######" or "# bytes" the times and the memory figure may be any number
// (the real values vary from run to run). Every other file left in the
// directory must be one of the files/ copied in, unchanged.
//
// BREVOT_UPDATE_GOLDEN=1 rewrites the expected/ directories from the runs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_program.hpp"

namespace fs = std::filesystem;
using brevot::testing::run_program;
using brevot::testing::RunOptions;
using brevot::testing::RunResult;

namespace {

const fs::path kGolden = fs::path(BREVOT_SOURCE_DIR) / "tests" / "golden";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

bool updating() {
  const char* u = std::getenv("BREVOT_UPDATE_GOLDEN");
  return u != nullptr && u[0] != '\0' && u[0] != '0';
}

// Replaces the run-dependent numbers by "#": both times and the memory
// figure, except a minimisation time of exactly 0 and a memory figure of
// exactly 0, which mean that no algorithm or no membership test ran.
std::string mask(const std::string& text) {
  static const std::regex generation("(Minterms generation time = )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex minimization(
      "(Actual minimization time = )(?!0\\.000000 )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex memory("(Runtime memory usage = )(?!0 )[0-9]+( bytes)");
  std::string s = std::regex_replace(text, generation, "$1#.######$2");
  s = std::regex_replace(s, minimization, "$1#.######$2");
  return std::regex_replace(s, memory, "$1#$2");
}

// Any number in place of "#.######" or "# bytes".
std::string mask_all(const std::string& text) {
  static const std::regex time("(time = )[0-9]+\\.[0-9]{6}( seconds)");
  static const std::regex memory("(usage = )[0-9]+( bytes)");
  return std::regex_replace(std::regex_replace(text, time, "$1#.######$2"), memory, "$1#$2");
}

std::vector<std::string> lines_of(const std::string& text) {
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

bool line_matches(const std::string& expected, const std::string& actual) {
  return expected == actual || (expected.find('#') != std::string::npos && expected == mask_all(actual));
}

// Empty when `actual` matches `expected` (with its wildcards), else where
// they part.
std::string difference(const std::string& expected, const std::string& actual, bool prefix_only = false) {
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

std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = slurp(entry.path());
  }
  return files;
}

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "brevot-golden-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // Files made read-only for a test must go as well.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Runs a case's input in a fresh copy of its files/.
RunResult run_case_input(const fs::path& dir, const std::string& input, TempDir& tmp,
                         const RunOptions& options = {}) {
  if (fs::exists(dir / "files")) fs::copy(dir / "files", tmp.path, fs::copy_options::recursive);
  return run_program(tmp.path.string(), input, options);
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kGolden)) {
    if (entry.is_directory() && fs::exists(entry.path() / "stdin"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, WholeDialogue) {
  const fs::path dir = kGolden / GetParam();
  TempDir tmp;
  const RunResult r = run_case_input(dir, slurp(dir / "stdin"), tmp);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, "");
  const auto given = files_under(dir / "files");
  const auto left = files_under(tmp.path);

  if (updating()) {
    fs::remove_all(dir / "expected");
    spill(dir / "expected" / "stdout", mask(r.out));
    spill(dir / "expected" / "status", std::to_string(r.status) + "\n");
    for (const auto& [name, content] : left) {
      const auto it = given.find(name);
      if (it == given.end() || it->second != content) spill(dir / "expected" / "files" / name, mask(content));
    }
    GTEST_SKIP() << "expected output rewritten";
  }

  EXPECT_EQ(slurp(dir / "expected" / "status"), std::to_string(r.status) + "\n");
  const std::string out_diff = difference(slurp(dir / "expected" / "stdout"), r.out);
  EXPECT_EQ(out_diff, "") << "standard output:\n" << r.out;
  const auto expected = files_under(dir / "expected" / "files");
  for (const auto& [name, content] : expected) {
    const auto it = left.find(name);
    if (it == left.end()) {
      ADD_FAILURE() << name << " was not written";
      continue;
    }
    EXPECT_EQ(difference(content, it->second), "") << name << ":\n" << it->second;
  }
  for (const auto& [name, content] : left) {
    if (expected.count(name) != 0) continue;
    const auto it = given.find(name);
    if (it == given.end()) {
      ADD_FAILURE() << "unexpected file " << name;
    } else {
      EXPECT_EQ(content, it->second) << name << " was changed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
