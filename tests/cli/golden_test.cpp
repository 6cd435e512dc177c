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

#include "cli/golden_support.hpp"

namespace {

using namespace brevot::testing;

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
