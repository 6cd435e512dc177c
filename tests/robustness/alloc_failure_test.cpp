// Every allocation point of the program made to fail, one at a time: the
// program prints the lines of that point and nothing after them, ends with
// status 1, and the result file keeps what was written before the failure.
//
// Method: a first run lists the points in the order they are reached
// (BREVOT_TEST_TRACE_ALLOC=1); for each point of the table, the first time
// it is reached is made to fail (BREVOT_TEST_FAIL_ALLOC=k) in a second run.
// The primitives, which the heuristics do not call, are called directly in
// a forked child the same way.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_program.hpp"
#include "primitives/cube.hpp"
#include "primitives/neighbours.hpp"
#include "primitives/reduce.hpp"
#include "runtime/memory.hpp"
#include "support/blocks.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "support/term_sets.hpp"

namespace brevot {
namespace {

namespace fs = std::filesystem;

struct Point {
  std::uint64_t k;
  std::string text;  // the lines printed when it fails
};

// Parses the trace lines "alloc K TEXT" (line ends in TEXT shown as "\n").
std::vector<Point> parse_trace(const std::string& err) {
  std::vector<Point> points;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("alloc ")) continue;
    const std::size_t sp = line.find(' ', 6);
    Point p{std::stoull(line.substr(6, sp - 6)), {}};
    for (std::size_t i = sp + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
        p.text += '\n';
        ++i;
      } else {
        p.text += line[i];
      }
    }
    points.push_back(p);
  }
  return points;
}

// The number of the first point whose lines are `text`; 0 when none is.
std::uint64_t first_point(const std::vector<Point>& points, const std::string& text) {
  for (const Point& p : points) {
    if (p.text == text) return p.k;
  }
  return 0;
}

std::string site(const std::string& module, const std::string& var, int num) {
  return "Out of memory -- " + module + ", *" + var + "\nProgram terminated - " + std::to_string(num) + "\n";
}

// The sites of a heuristic's table whose lines follow the common pattern.
std::vector<std::string> sites_of(const std::string& module, const std::vector<std::string>& vars) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < vars.size(); ++i) out.push_back(site(module, vars[i], static_cast<int>(i) + 1));
  return out;
}

// ---- whole dialogues ---------------------------------------------------

using brevot::testing::TempDir;

// One problem, n = 6, reaching every point of every heuristic. Its four
// regions (variables 5 to 3 = 000, 011, 101, 110) are two variables apart,
// so no minterm has a neighbour in another region:
//  - 000: every minterm but 011 and 100, no don't-care: all deferred by A
//    and B, and no deferred minterm has a neighbour outside the ON array at
//    the first step (A/B site 18); ties in every pruning step;
//  - 011: the minterm 000 with the don't-cares 001, 010, 100: three tied
//    drop candidates with equal ON neighbours (H's trial cubes);
//  - 101: the square 0XX, valid at once, with 011 a don't-care;
//  - 110: 000, 001, 010: a deferred minterm, then adjacency 1 (the pair).
// Cubes with X positions reach the reader's expansion points.
const std::vector<std::string> kOn = {"000010", "000110", "000000", "000101", "000111", "000001",
                                      "011000", "10100X", "101010", "11000X", "110010"};
const std::vector<std::string> kDc = {"011001", "011010", "011100", "101011"};

std::string problem_text() {
  std::string t = "6\n" + std::to_string(kOn.size()) + "\n";
  for (const auto& c : kOn) t += c + "\n";
  t += std::to_string(kDc.size()) + "\n";
  for (const auto& c : kDc) t += c + "\n";
  return t;
}

// What the echo writes into the result file before the problem is read.
std::string echo_text() {
  std::string t = "ON ARRAY\n--------\n";
  for (const auto& c : kOn) t += c + "\n";
  t += "\nDC ARRAY\n--------\n";
  for (const auto& c : kDc) t += c + "\n";
  return t + "\n";
}

struct DialogueCase {
  const char* name;
  std::string input;               // standard input of the dialogue
  std::vector<std::string> sites;  // the points to fail
  bool echo_written;               // the result file holds the echo at the failure
};

// Dialogue input: problem file entry of problem.dat, algorithm `choice`.
std::string file_run(int choice) { return "k\n" + std::to_string(choice) + "\n2\nproblem.dat\nout.dat\nn\n"; }

std::vector<DialogueCase> dialogue_cases() {
  std::vector<DialogueCase> cases;
  cases.push_back({"keyboard entry",
                   "k\n3\n1\n3\n2\n0X1\n110\n0\nout.dat\nn\n",
                   {"Out of memory -- READK, *cube \nProgram terminated - 1\n"},
                   false});
  cases.push_back({"echo", file_run(3), {"Out of memory -- FPRTIN, *cube\nProgram terminated - 1\n"}, false});
  cases.push_back({"reader and the copy of the ON array",
                   file_run(3),
                   {"Out of Memory -- READF, *nn\nProgram terminated - 1\n",
                    "Out of memory -- READF, *a\nProgam terminated - 2\n",
                    "Out of Memory -- READF, *cnn\nProgram terminated - 3\n",
                    "Out of Memory -- READF, *cube\nProgram terminated - 4\n",
                    "Out of Memory -- READF, *px\nProgram terminated - 5\n",
                    "Out of Memory -- READF, *b\nProgram terminated - 7\n",
                    "Out of Memory -- READF, *temp\nProgram terminated - 8\n",
                    "Out of Memory -- READF, *a\nProgram terminated - 9\n",
                    "Out of Memory -- READF, *a\nProgram terminated - 10\n",
                    "Out of Memory -- READF, *hold\nProgram terminated - 11\n",
                    "Out of Memory -- READF, *a\nProgram terminated - 12\n",
                    "Out of memory -- CV, *b\nProgram terminated - 3\n"},
                   true});
  const std::vector<std::string> spanning = {"temp", "s",  "s",  "s",  "ad", "cp", "mt", "at", "ca", "ad",
                                             "cp",   "mt", "at", "ca", "mp", "mp", "c",  "c",  "d"};
  std::vector<std::string> a = spanning, b = spanning;
  a.insert(a.end(), {"c", "s"});
  b.insert(b.end(), {"pm", "pm", "c", "s"});
  const std::vector<std::string> cd = {"temp", "s", "s", "s", "pm", "pm", "c", "s"};
  const std::vector<std::string> e = {"temp", "s", "s", "s", "pm", "pm", "pm1", "pm1", "c", "s"};
  const std::vector<std::string> fg = {"temp", "s", "s", "pm", "pm", "s", "pm", "pm", "pm1", "pm1", "c", "s"};
  const std::vector<std::string> h = {"temp", "s",   "s",   "pm",  "pm", "s", "pm",
                                      "pm",   "pm1", "pm1", "pm2", "c1", "c", "s"};
  const std::vector<std::vector<std::string>> vars = {a, b, cd, cd, e, fg, fg, h};
  static const char* names[8] = {"CUVANT_A", "CUVANT_B", "CUVANT_C", "CUVANT_D",
                                 "CUVANT_E", "CUVANT_F", "CUVANT_G", "CUVANT_H"};
  for (int k = 0; k < 8; ++k) {
    cases.push_back({names[k], file_run(k + 1), sites_of(names[k], vars[static_cast<std::size_t>(k)]), true});
  }
  return cases;
}

TEST(AllocationFailure, EveryPointOfTheDialogueEndsWithItsLines) {
  for (const DialogueCase& c : dialogue_cases()) {
    SCOPED_TRACE(c.name);
    std::vector<Point> points;
    {
      TempDir tmp;
      tmp.write("problem.dat", problem_text());
      testing::RunOptions trace;
      trace.env = "BREVOT_TEST_TRACE_ALLOC=1";
      const testing::RunResult r = testing::run_program(tmp.path.string(), c.input, trace);
      ASSERT_EQ(r.status, 0) << r.out;
      points = parse_trace(r.err);
      ASSERT_FALSE(points.empty());
    }
    for (const std::string& text : c.sites) {
      SCOPED_TRACE(text);
      const std::uint64_t k = first_point(points, text);
      ASSERT_NE(k, 0u) << "point never reached";
      TempDir tmp;
      tmp.write("problem.dat", problem_text());
      const std::string env = "BREVOT_TEST_FAIL_ALLOC=" + std::to_string(k);
      testing::RunOptions fail;
      fail.env = env.c_str();
      const testing::RunResult r = testing::run_program(tmp.path.string(), c.input, fail);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 1);
      // Algorithm A's growth of its cube store also names n and the number
      // of deferred minterms (the second deferral is the first growth).
      const std::string expected = text == site("CUVANT_A", "cp", 11) ? text + "n = 6, count = 2\n" : text;
      ASSERT_GE(r.out.size(), expected.size());
      EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected);
      EXPECT_EQ(r.out.find("MINIMUM COVER"), std::string::npos);
      if (c.echo_written) {
        EXPECT_EQ(tmp.read("out.dat"), echo_text());
      }
    }
  }
}

// ---- the primitives --------------------------------------------------

// The points `call` reaches, in order, from a forked child.
std::vector<Point> trace_call(const std::function<void()>& call) {
  const testing::ChildResult r = testing::run_in_child([&] {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    setenv("BREVOT_TEST_TRACE_ALLOC", "1", 1);
    init_alloc_points_from_env();
    set_failing_alloc_point(0);
    call();
  });
  EXPECT_EQ(r.status, 0);
  return parse_trace(r.out);
}

struct CallCase {
  const char* name;
  std::function<void()> call;
  std::vector<std::string> sites;
};

TEST(AllocationFailure, EveryPointOfThePrimitivesEndsWithItsLines) {
  const Block a = make_minterm_array(3, {"000", "001", "010", "100", "111"});
  const auto zero = pack_term("000");
  const Block list = testing::make_term_set(3, {"000", "001", "100"});
  const Block cube = ssm(std::string_view("XXX"));
  const std::vector<CallCase> cases = {
      {"adjacency",
       [&] { adjacency(zero.data(), a); },
       {"Out of memory -- ADJACENC, *adjterm\nProgram Terminated - 1\n"}},
      {"adjacent",
       [&] { adjacent(zero.data(), a, 255); },
       {site("ADJACENT", "c", 1), site("ADJACENT", "c", 2), site("ADJACENT", "c", 3)}},
      {"adj_of_mi", [&] { adj_of_mi(zero.data(), cube, a); }, {site("WI_GEN", "adjterm", 1)}},
      {"cpt", [&] { cpt(list); }, {site("CPT", "d", 1)}},
      {"ssm",
       [] { ssm(std::string_view("X0X1")); },
       {site("SSM", "temp", 1), site("SSM", "px", 2), site("SSM", "e", 3),
        "Out of memory -- SSM, *holdProgram terminated - 4\n"}},
      {"reduce",
       [&] {
         reduce(list, make_minterm_array(3, {"100", "000"}), 0);
       },
       {"Out of memory -- REDUCE, *b\nProgram terminated - 1 \n"}},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point> points = trace_call(c.call);
    for (const std::string& text : c.sites) {
      SCOPED_TRACE(text);
      const std::uint64_t k = first_point(points, text);
      ASSERT_NE(k, 0u) << "point never reached";
      const testing::ChildResult r = testing::run_in_child([&] {
        set_failing_alloc_point(k);
        c.call();
      });
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, text);
    }
  }
}

// ---- memory refused by the system ------------------------------------

// 65535 random minterms of 255 variables, read under a limit on the address
// space (as by `ulimit -v`) at several sizes: every run either completes or
// ends with an out-of-memory message and status 1, never by a signal, and
// the smaller limits do run out. Not under AddressSanitizer, which needs far
// more address space than any such limit.
TEST(AllocationFailure, MemoryRefusedBySystemEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#else
  std::string problem = "255\n65535\n";
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 65535; ++i) {
    for (int v = 0; v < 255; ++v) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      problem += static_cast<char>('0' + (state >> 63));
    }
    problem += '\n';
  }
  problem += "0\n";
  int ran_out = 0;
  for (const std::size_t megabytes : {30, 45, 60, 75, 90}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    TempDir tmp;
    tmp.write("problem.dat", problem);
    testing::RunOptions limited;
    limited.address_space = megabytes << 20;
    const testing::RunResult r = testing::run_program(tmp.path.string(), file_run(3), limited);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    EXPECT_EQ(r.err, "");
    if (r.status == 1) {
      ++ran_out;
      const std::string tail = r.out.substr(r.out.rfind("-> ") + 3);
      EXPECT_TRUE(tail.starts_with("Out of memory") || tail.starts_with("Out of Memory")) << tail;
      EXPECT_TRUE(tail.ends_with("Program terminated.\n") ||
                  tail.find("\nProgram terminated - ") != std::string::npos ||
                  tail.find("\nProgam terminated - ") != std::string::npos)
          << tail;
    } else {
      EXPECT_NE(r.out.find("Cube Count = 65535"), std::string::npos);
    }
  }
  EXPECT_GT(ran_out, 0);
#endif
}

}  // namespace
}  // namespace brevot
