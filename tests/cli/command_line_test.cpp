// \brief The batch command line as a user runs it: a table of cases
// (arguments, standard input, files) with the expected standard output,
// standard error, exit status and files; a failed verification through a
// faulty minimiser; the benchmark functions against the problem files.
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "brevot/brevot.hpp"
#include "cli/run_program.hpp"
#include "runtime/deadline.hpp"
#include "support/temp_dir.hpp"

namespace brevot {
namespace {

using testing::RunOptions;
using testing::TempDir;

// Two outputs over a, b, c. f: ON 100 (110 is DC) -> 1-0; g: ON 001, 011 -> 0-1.
constexpr const char* kTwo =
    "# two outputs\n.i 3\n.o 2\n.ilb a b c\n.ob f g\n.p 4\n1-0 10\n11- --\n0-1 01\n001 ~1\n.e\n";
constexpr const char* kTwoMinimised = ".i 3\n.o 2\n.ilb a b c\n.ob f g\n.type f\n.p 2\n1-0 10\n0-1 01\n.e\n";
// The same f as a problem file.
constexpr const char* kDat = "3\n1\n100\n2\n110\n111\n";

// Output 0 has 65536 ON minterms, over the limit; output 1 is small.
const std::string kBig = ".i 17\n.o 2\n0---------------- 10\n11111111111111111 01\n.e\n";

// Names with control characters and a byte that is not UTF-8.
// (C0 controls are refused by the reader; a C1 control, CSI, and 0xff are not.)
const std::string kEscapes = ".i 2\n.o 1\n.ilb a\xc2\x9b b\xff\n.ob f\xff\n10 1\n.e\n";

// Heuristic A covers it with 4 cubes, improved to 3; the others give 3.
constexpr const char* kCyclic = ".i 3\n.o 1\n000 1\n001 1\n010 1\n101 1\n110 1\n111 1\n.e\n";

// One row of the table: the arguments, the standard input and the expected results of a single run
// of the program.
struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string in;  // standard input
  // Expected exit status. The table uses 0 for success, 1 for input errors, 2 for usage errors and
  // 3 for a failed --compare.
  int status;
  // Ignored when out_has is non-empty. Those rows leave it as "" and check only the listed pieces.
  std::string out;                   // exact standard output, unless `out_has` is set
  std::vector<std::string> out_has;  // pieces standard output contains
  // An empty list is a check in its own right: standard error must then be exactly empty, so any
  // unexpected warning fails the case.
  std::vector<std::string> err_has;  // pieces standard error contains; none: it is empty
  // Files in the temporary directory and their full expected content after the run. Only "out.pla"
  // raises the directory entry count checked below.
  std::map<std::string, std::string> files_after;
};

// Each case runs as a separate process in a fresh directory seeded with the same eleven fixture
// files. After the run the status, both output streams, any listed files, the directory's entry
// count and the absence of ESC bytes are all checked.
TEST(CommandLine, Cases) {
  // clang-format off
  const std::vector<Case> cases = {
      {"PLA in, PLA out", {"two.pla"}, "", 0, kTwoMinimised, {}, {}, {}},
      {"one heuristic, each letter or number", {"-a", "c", "two.pla"}, "", 0, kTwoMinimised, {}, {}, {}},
      {"sum of products in the .ilb names", {"--format", "sop", "two.pla"}, "", 0, "f = a*c'\ng = a'*c\n", {}, {}, {}},
      {"sum of products, default names", {"--format", "sop", "f.dat"}, "", 0, "f0 = x2*x0'\n", {}, {}, {}},
      {"one output as cubes", {"--output", "1", "--format", "cubes", "two.pla"}, "", 0, "0X1\n", {}, {}, {}},
      {"cubes of several outputs are headed", {"--format", "cubes", "two.pla"}, "", 0,
       "# two.pla output 0 (f)\n1X0\n# two.pla output 1 (g)\n0X1\n", {}, {}, {}},
      {"problem file on standard input", {"-a", "3", "--format", "cubes", "-"}, kDat, 0, "1X0\n", {}, {}, {}},
      {"PLA on standard input", {"--output", "0", "-"}, kTwo, 0,
       ".i 3\n.o 1\n.ilb a b c\n.ob f\n.type f\n.p 1\n1-0 1\n.e\n", {}, {}, {}},
      {"a problem file as a PLA", {"-a", "all", "f.dat"}, "", 0, ".i 3\n.o 1\n.type f\n.p 1\n1-0 1\n.e\n", {}, {}, {}},
      {"json with verification", {"--format", "json", "--verify", "-j", "2", "two.pla"}, "", 0, "",
       {"\"file\": \"two.pla\", \"output\": 1, \"name\": \"g\", \"n\": 3", "\"cubes\": [\"0X1\"], \"cube_count\": 1, \"literals\": 2",
        "\"verified\": true", "\"lower_bound\": 1, \"proven_minimal\": true", "\"runs\": [{\"heuristic\": \"A\""},
       {"verified 2 covers"}, {}},
      {"stats table on standard error", {"--stats", "--output", "0", "two.pla"}, "", 0, "", {".p 1\n"},
       {"two.pla output 0 (f): n = 3, 1 ON and 2 DC minterms", "heuristic     cubes  literals  milliseconds", "cover", "lower bound 1 cubes, cover proven minimal"}, {}},
      {"--stats in best mode: each heuristic's own cover, the improved one apart", {"--stats", "-a", "best", "--separate", "cyc.pla"}, "", 0, "", {".p 3\n"},
       {"\n  A                 4         8 ", "\n  B                 3         6 ", "\n  improved          3         6 ", "  from A\n  cover             3         6 "}, {}},
      {"--stats in exact mode: the same, then exact mode's cover", {"--stats", "-a", "exact", "--separate", "cyc.pla"}, "", 0, "", {".p 3\n"},
       {"\n  A                 4         8 ", "\n  improved          3         6 ", "  from A\n  cover             3         6 ", "cover proven minimal"}, {}},
      {"result block", {"--format", "result", "-a", "B", "f.dat"}, "", 0, "",
       {"ON ARRAY\n--------\n100\n\nDC ARRAY\n--------\n110\n111\n\n\nMINIMUM COVER\n-------------\n1X0\n\n",
        "Cube Count = 1\n", "Results obtained running algorithm 2\n\n\n=================================================="},
       {}, {}},
      {"the result block echoes a problem file's cubes as typed, as the dialogue does",
       {"--format", "result", "-a", "3", "-"}, "4\n1\n0x0x\n0\n", 0, "",
       {"ON ARRAY\n--------\n0x0x\n\nDC ARRAY\n--------\n\n\nMINIMUM COVER\n-------------\n0X0X\n\n"}, {}, {}},
      {"-o writes the file, nothing on standard output", {"-o", "out.pla", "two.pla"}, "", 0, "", {}, {},
       {{"out.pla", kTwoMinimised}}},
      {"forced format that does not fit", {"--input-format", "pla", "f.dat"}, "", 1, "", {}, {"brevot: f.dat, line 2: a row before .i"}, {}},
      {"a missing file; the others still run", {"missing.pla", "two.pla"}, "", 1, kTwoMinimised, {},
       {"brevot: missing.pla: cannot open"}, {}},
      {"a directory", {"."}, "", 1, "", {}, {"brevot: .: is a directory"}, {}},
      {"an endless input stops at the bound", {"/dev/zero"}, "", 1, "", {},
       {"brevot: Error in input file /dev/zero: it is larger than 268435456 bytes, the largest input read."}, {}},
      {"malformed PLA", {"bad.pla"}, "", 1, "", {}, {"brevot: bad.pla, line 3: input 2 is 'x', not 0, 1 or -"}, {}},
      {"malformed problem file", {"bad.dat"}, "", 1, "", {}, {"bad.dat"}, {}},
      {"a problem file over the limits is named", {"-"}, "256\n1\n" + std::string(256, '1') + "\n0\n", 1, "", {},
       {"brevot: (standard input): No. of variables exceeded maximum limit of 255"}, {}},
      {"a PLA with a title line is a PLA", {"--format", "cubes", "-"}, "f\n.i 2\n.o 1\n01 1\n", 0, "01\n", {}, {}, {}},
      {"a PLA after a UTF-8 byte order mark is a PLA", {"--format", "cubes", "-"}, "\xEF\xBB\xBF.i 2\n.o 1\n01 1\n", 0, "01\n", {}, {}, {}},
      {"an output over the heuristics' limits is covered at cube level and named", {"-a", "all", "--verify", "big.pla"}, "", 0,
       ".i 17\n.o 2\n.type f\n.p 2\n0---------------- 10\n11111111111111111 01\n.e\n", {},
       {"brevot: big.pla output 0: past the heuristics' limits (more than the heuristics' 65535 minterms): covered by the cube-level engine\n",
        "verified 2 covers"}, {}},
      {"the JSON says which outputs the cube-level engine covered", {"--format", "json", "big.pla"}, "", 0, "",
       {"\"output\": 0, \"name\": \"f0\", \"n\": 17, \"heuristic\": \"best\", \"covered_by\": \"cube-level engine\"",
        "\"output\": 1, \"name\": \"f1\", \"n\": 17, \"heuristic\": \"best\", \"covered_by\": \"heuristics\""}, {}, {}},
      {"--compare: B realises A", {"--compare", "two.pla", "min.pla"}, "", 0, "", {}, {"brevot: min.pla realises two.pla\n"}, {}},
      {"--compare: the first output and a cube where they differ", {"--compare", "two.pla", "wrong.pla"}, "", 3, "", {},
       {"brevot: wrong.pla does not realise two.pla: output 0 (f): the cover's minterms in 101 are outside ON + DC\n"}, {}},
      {"--compare: outputs matched by name", {"--compare", "two.pla", "swapped.pla"}, "", 0, "", {}, {"realises"}, {}},
      {"--compare takes no other FILE", {"two.pla", "--compare", "two.pla", "min.pla"}, "", 2, "", {}, {"no other FILE"}, {}},
      {"--pla-type fd writes the don't cares", {"--pla-type", "fd", "two.pla"}, "", 0,
       ".i 3\n.o 2\n.ilb a b c\n.ob f g\n.type fd\n.p 3\n1-0 10\n0-1 01\n11- --\n.e\n", {}, {}, {}},
      {"--pla-type fr writes the OFF-set", {"--pla-type", "fr", "--output", "0", "two.pla"}, "", 0,
       ".i 3\n.o 1\n.ilb a b c\n.ob f\n.type fr\n.p 3\n1-0 1\n0-- 0\n-01 0\n.e\n", {}, {}, {}},
      {"nothing produced leaves -o alone", {"-o", "keep.txt", "bad.pla"}, "", 1, "", {}, {"bad.pla, line 3"},
       {{"keep.txt", "old\n"}}},
      {"--output past the last output", {"--output", "2", "two.pla"}, "", 2, "", {}, {"two.pla: --output 2, but it has 2 outputs"}, {}},
      {"--kmap: the map after the cover, plain text in a pipe", {"--kmap", "--output", "0", "two.pla"}, "", 0,
       std::string(".i 3\n.o 1\n.ilb a b c\n.ob f\n.type f\n.p 1\n1-0 1\n.e\n\n") +
           "two.pla output 0 (f)\n"
           "a \\ b c | 00  | 01  | 11  | 10  |\n"
           "--------+-----+-----+-----+-----+\n"
           "      0 | 0   | 0   | 0   | 0   |\n"
           "      1 | 1 a | 0   | -   | - a |\n"
           "\n"
           "   a  a*c'\n",
       {}, {}, {}},
      {"--kmap over several files: the cover of each, the maps of those that can be drawn, status 2",
       {"--kmap", "--output", "1", "--format", "cubes", "big.pla", "two.pla"}, "", 2,
       "# big.pla output 1\n11111111111111111\n# two.pla output 1 (g)\n0X1\n\n"
       "two.pla output 1 (g)\n"
       "a \\ b c | 00  | 01  | 11  | 10  |\n"
       "--------+-----+-----+-----+-----+\n"
       "      0 | 0   | 1 a | 1 a | 0   |\n"
       "      1 | 0   | 0   | -   | -   |\n"
       "\n"
       "   a  a'*c\n",
       {}, {"brevot: big.pla: --kmap and --svg draw functions of 1 to 6 inputs; it has 17: no map of it\n"}, {}},
      {"--svg of more than 6 inputs alone writes no file", {"--svg", "map.svg", "--output", "1", "--format", "cubes", "big.pla"}, "", 2,
       "11111111111111111\n", {}, {"it has 17: no map of it"}, {}},
      {"unknown heuristic", {"-a", "Z", "two.pla"}, "", 2, "", {}, {"not A..H, 1..8, all, best or exact: Z", "--help"}, {}},
      {"unknown format", {"--format", "xml", "two.pla"}, "", 2, "", {}, {"xml"}, {}},
      {"unknown option", {"--frobnicate", "two.pla"}, "", 2, "", {}, {"frobnicate"}, {}},
      {"no input file", {"--stats"}, "", 2, "", {}, {"FILE is required"}, {}},
      {"jobs must be positive", {"-j", "0", "two.pla"}, "", 2, "", {}, {"jobs"}, {}},
      {"-o with an empty name", {"-o", "", "two.pla"}, "", 2, "", {}, {"brevot: --output-file: an empty value\n"}, {}},
      {"--svg with an empty name", {"--svg", "", "two.pla"}, "", 2, "", {}, {"brevot: --svg: an empty value\n"}, {}},
      {"--output with an empty number", {"--output", "", "two.pla"}, "", 2, "", {}, {"brevot: --output: an empty value\n"}, {}},
      {"sop of several files, each under its name", {"--format", "sop", "two.pla", "f.dat"}, "", 0,
       "# two.pla\nf = a*c'\ng = a'*c\n# f.dat\nf0 = x2*x0'\n", {}, {}, {}},
      {"names with control characters, sop", {"--format", "sop", "esc.pla"}, "", 0, "f\\xff = a\\xc2\\x9b*b\\xff'\n", {}, {}, {}},
      {"names with control characters, kmap", {"--kmap", "--format", "cubes", "esc.pla"}, "", 0, "",
       {"esc.pla output 0 (f\\xff)\n", "a\\xc2\\x9b \\ b\\xff", "a\\xc2\\x9b*b\\xff'\n"}, {}, {}},
      {"control characters of a line in a message", {"-"}, ".i 1\n.o 1\n.\x1b]0;PWNED\a\x1b[2J\n1 1\n", 1, "", {},
       {"\\x1b]0;PWNED\\x07\\x1b[2J"}, {}},
      {"a time limit that is not a number", {"--time-limit", "nan", "two.pla"}, "", 2, "", {}, {"brevot: --time-limit: not a number of seconds: nan\n"}, {}},
      {"a negative time limit", {"--time-limit", "-1", "two.pla"}, "", 2, "", {}, {"brevot: --time-limit: not 0 or more seconds: -1\n"}, {}},
      {"a time limit with trailing text", {"--time-limit", "5s", "two.pla"}, "", 2, "", {}, {"not a number of seconds: 5s"}, {}},
      {"a time limit too large to count is no limit", {"-a", "exact", "--time-limit", "1e400", "two.pla"}, "", 0, kTwoMinimised, {}, {}, {}},
      {"no time left: every output still gets a correct cover", {"-a", "best", "--time-limit", "0", "--verify", "two.pla"}, "", 0, kTwoMinimised, {},
       {"brevot: the time limit ran out: 2 of 2 covers are the best found by then\n", "verified 2 covers"}, {}},
      {"help", {"--help"}, "", 0, "", {"Usage:", "--input-format", "--verify", "Examples:", "Exit status: 0 success"}, {}, {}},
      {"version", {"--version"}, "", 0, std::string("brevot ") + kVersion + "\n", {}, {}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new directory per case, so a case that writes or overwrites a file (-o, --svg) cannot leak
    // into the next case.
    TempDir dir;
    dir.write("two.pla", kTwo);
    dir.write("f.dat", kDat);
    dir.write("bad.pla", ".i 3\n.o 1\n1x0 1\n");
    // The 'Q' in the first ON cube makes the problem file unreadable.
    dir.write("bad.dat", "3\n1\n1Q0\n0\n");
    // Output 0 of kBig has 0 followed by sixteen dashes, i.e. 2^16 = 65536 ON minterms, one more
    // than the 65535 named in the expected message.
    dir.write("big.pla", kBig);
    dir.write("min.pla", kTwoMinimised);
    // Output f's cube 1-- covers 100, 101, 110 and 111. Against kTwo's f (ON 100, DC 110, 111),
    // 101 is the only minterm outside ON + DC, hence the "in 101" of the --compare case.
    dir.write("wrong.pla", ".i 3\n.o 2\n.ob f g\n1-- 10\n0-1 01\n");
    // Outputs in reverse order with their .ob names swapped, so only matching by name, not by
    // position, makes it realise two.pla.
    dir.write("swapped.pla", ".i 3\n.o 2\n.ob g f\n0-1 10\n1-0 01\n");
    // Pre-existing content that a failed run with -o keep.txt must leave as it is.
    dir.write("keep.txt", "old\n");
    dir.write("esc.pla", kEscapes);
    dir.write("cyc.pla", kCyclic);
    RunOptions options;
    options.args = c.args;
    // The temporary directory is passed to the runner, which is what lets the cases name fixtures
    // by bare relative names; c.in becomes standard input.
    const testing::RunResult r = testing::run_program(dir.path.string(), c.in, options);
    // Standard error is appended so a wrong status shows the program's own message.
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    // Exact match and piecewise match are exclusive: a non-empty out_has switches the exact
    // comparison off.
    if (c.out_has.empty()) {
      EXPECT_EQ(r.out, c.out) << c.what;
    }
    // Each piece only has to occur somewhere; order and overlap between pieces are not checked.
    for (const std::string& piece : c.out_has)
      EXPECT_NE(r.out.find(piece), std::string::npos) << c.what << ": " << piece << "\n" << r.out;
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "") << c.what;
    }
    for (const std::string& piece : c.err_has)
      EXPECT_NE(r.err.find(piece), std::string::npos) << c.what << ": " << piece << "\n" << r.err;
    // Only the listed files are compared. The others are covered by the entry count below.
    for (const auto& [name, content] : c.files_after)
      EXPECT_EQ(dir.read(name), content) << c.what << ": " << name;
    // Nothing but the named files: no temporary file is left behind.
    std::size_t entries = 0;
    // The loop only counts entries, hence [[maybe_unused]] on the loop variable.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path)) ++entries;
    // Eleven fixtures, plus out.pla for the one case that lists it. This also catches a stray
    // map.svg from the --svg case that must write no file, and a leftover temporary file from -o.
    EXPECT_EQ(entries, 11u + (c.files_after.count("out.pla") ? 1 : 0)) << c.what;
    // Nothing from an input reaches the terminal raw.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.what;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.what;
  }
}

// A minimiser that drops the last cube: the check must fail with status 3.
Result drop_last_cube(const Problem& problem, Algorithm algorithm, const Params& params) {
  // Runs the real minimiser first, so the cover is correct until its last cube is removed. That
  // cube's ON minterms are then left uncovered.
  Result r = minimise(problem, algorithm, params);
  // The emptiness guard keeps pop_back off an empty cover, which would be undefined behaviour.
  if (!r.cover.cubes.empty()) r.cover.cubes.pop_back();
  return r;
}

// Every file written is well-formed whatever the names hold: the JSON read
// by python3's json module (as UTF-8), the SVG by its XML parser.
TEST(CommandLine, JsonAndSvgAreWellFormedWhateverTheNames) {
  TempDir dir;
  dir.write("esc.pla", kEscapes);
  RunOptions options;
  // JSON to a file and an SVG map in one run, both built from kEscapes' names.
  options.args = {"--format", "json", "-o", "out.json", "--svg", "map.svg", "esc.pla"};
  const testing::RunResult r = testing::run_program(dir.path.string(), "", options);
  ASSERT_EQ(r.status, 0) << r.err;
  // The python check reads the JSON as raw bytes and decodes it strictly as UTF-8. The first
  // output's name must decode to f followed by U+FFFD, and the SVG must parse as XML.
  const std::string check =
      "python3 -c 'import json, sys, xml.dom.minidom as m; "
      "d = json.loads(open(sys.argv[1], \"rb\").read().decode(\"utf-8\")); "
      "assert d[\"outputs\"][0][\"name\"] == \"f\\ufffd\"; m.parse(sys.argv[2])' ";
  // std::system returns 0 only when python3 exits 0. A failed assertion, a parse error or a
  // missing python3 all fail the test.
  EXPECT_EQ(
      std::system((check + (dir.path / "out.json").string() + " " + (dir.path / "map.svg").string()).c_str()),
      0);
}

// A thread the system refuses (here by a small address space for their
// stacks) means fewer threads, not an abort. Not under AddressSanitizer,
// whose shadow memory alone needs more than such a limit.
TEST(CommandLine, RefusedThreadsMeanFewerThreads) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test body, so nothing below runs under AddressSanitizer.
  GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#endif
  TempDir dir;
  std::string pla = ".i 2\n.o 64\n";
  // One row turns all 64 outputs on at 10 and nowhere else, so each output's cover is the single
  // cube 10.
  pla += "10 " + std::string(64, '1') + "\n.e\n";
  dir.write("wide.pla", pla);
  RunOptions options;
  // Asks for 64 threads, one per output, which the address space set below cannot give stacks for.
  options.args = {"-j", "64", "--format", "cubes", "wide.pla"};
  // 160 << 20 bytes is 160 MiB of address space for the child process.
  options.address_space = std::size_t{160} << 20;
  const testing::RunResult r = testing::run_program(dir.path.string(), "", options);
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t cubes = 0;
  // With several outputs, the cubes format puts a heading line before each cover, so every output
  // shows up as "\n10\n". The ++at steps one past each match, so the count is one per output: 64
  // if none was lost.
  for (std::size_t at = 0; (at = r.out.find("\n10\n", at)) != std::string::npos; ++at) ++cubes;
  EXPECT_EQ(cubes, 64u);
}

// Calls command_line in this process so a faulty minimiser can be injected, which a separate
// process could not take.
TEST(CommandLine, FailedVerificationIsStatusThree) {
  TempDir dir;
  dir.write("two.pla", kTwo);
  const std::string in = (dir.path / "two.pla").string();
  const std::string out = (dir.path / "out.pla").string();
  // argv[0] is the program name, as a shell would pass it.
  std::vector<std::string> args = {"brevot", "--verify", "-o", out, in};
  std::vector<char*> argv;
  // The argv entries point into the strings of args, so args must outlive them and must not change
  // while they are in use.
  for (std::string& a : args) argv.push_back(a.data());
  // drop_last_cube leaves ON minterms uncovered, so --verify reports a failed check with status 3.
  EXPECT_EQ(command_line(static_cast<int>(argv.size()), argv.data(), drop_last_cube), 3);
  // Without the check the same run succeeds.
  args.erase(args.begin() + 1);
  argv.clear();
  for (std::string& a : args) argv.push_back(a.data());
  // The same broken covers pass when nothing checks them, which shows that the 3 above came from
  // the verification.
  EXPECT_EQ(command_line(static_cast<int>(argv.size()), argv.data(), drop_last_cube), 0);
}

// Records the deadline each output's minimisation was given.
std::vector<std::chrono::steady_clock::time_point> deadlines_seen;
// Shared global state, cleared by the test before use. Minimisations without a deadline record
// nothing, so a run without --time-limit would leave the vector empty.
Result record_deadline(const Problem& problem, Algorithm algorithm, const Params& params) {
  // Records the deadline's time point, not a remaining duration, so equal values mean one shared
  // deadline.
  if (params.deadline != nullptr) deadlines_seen.push_back(params.deadline->at());
  return minimise(problem, algorithm, params);
}

// One limit bounds the whole run: every output is given the same deadline,
// counted from the start of the run, not a fresh one of its own.
TEST(CommandLine, TimeLimitIsOneDeadlineForTheWholeRun) {
  TempDir dir;
  dir.write("two.pla", kTwo);
  const std::string in = (dir.path / "two.pla").string();
  // The same two-output file given twice, so four minimisations in all. With -j 1 they run one
  // after another, which makes any per-output deadline land later than the first one.
  std::vector<std::string> args = {
      "brevot", "-j", "1", "-a", "best", "--time-limit", "50", "-o", (dir.path / "out.pla").string(), in, in};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  deadlines_seen.clear();
  const auto before = std::chrono::steady_clock::now();
  // Output goes to out.pla through -o, so the run does not print the PLA while the test reads its
  // result.
  EXPECT_EQ(command_line(static_cast<int>(argv.size()), argv.data(), record_deadline), 0);
  const auto after = std::chrono::steady_clock::now();
  ASSERT_EQ(deadlines_seen.size(), 4u);
  // Equality across all four outputs is what rules out a fresh deadline per output.
  for (const auto& d : deadlines_seen) EXPECT_EQ(d, deadlines_seen.front());
  // Together with the next check, this places the deadline 50 s after a moment inside the call: no
  // earlier than 50 s after entry and no later than 50 s after return.
  EXPECT_GE(deadlines_seen.front(), before + std::chrono::seconds(50));
  EXPECT_LE(deadlines_seen.front(), after + std::chrono::seconds(50));
}

// Benchmark paths: the bench folder under the build-supplied BREVOT_SHARED_DIR, joined with rel.
std::string shared(const std::string& rel) { return std::string(BREVOT_SHARED_DIR) + "/bench/" + rel; }

// For every single-output benchmark PLA, each heuristic on the command line
// gives the cover that the library gives for the same problem file.
TEST(CommandLine, BenchmarkPlasGiveTheProblemFilesCovers) {
  // Missing benchmark data skips the test instead of failing it.
  if (!std::filesystem::is_directory(shared("pla1")))
    GTEST_SKIP() << "no benchmark folder " << shared("pla1");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(shared("pla1")))
    names.push_back(e.path().stem().string());
  // directory_iterator gives no set order; sorting fixes the order used both for the arguments and
  // for the expected text.
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  // One program run per heuristic, with every benchmark file on the same command line.
  for (const Algorithm algorithm : heuristics()) {
    RunOptions options;
    options.timeout = 600;
    // name(algorithm) gives the heuristic's spelling accepted by -a.
    options.args = {"-a", std::string(name(algorithm)), "--format", "cubes", "--verify"};
    for (const std::string& n : names) options.args.push_back(shared("pla1/" + n + ".pla"));
    const testing::RunResult r = testing::run_program(".", "", options);
    ASSERT_EQ(r.status, 0) << r.err;
    // Each file has one output, so the verified count must equal the number of files.
    EXPECT_NE(r.err.find("verified " + std::to_string(names.size()) + " covers"), std::string::npos) << r.err;
    std::string expected;
    for (const std::string& n : names) {
      // The library's cover of the problem file with the same heuristic; the program's output for
      // the PLA must match it cube for cube.
      const Result want = minimise(read_problem_file(shared("problems/" + n + ".dat")), algorithm);
      // With several files, each single-output cover is headed by "# " and the path exactly as it
      // was given.
      expected += "# " + shared("pla1/" + n + ".pla") + "\n";
      for (const Cube& c : want.cover.cubes) expected += c.text() + "\n";
    }
    EXPECT_EQ(r.out, expected) << name(algorithm);
  }
}

// A multi-output PLA end to end: every output verified, the same output with one thread or two.
TEST(CommandLine, MultiOutputPlaIsTheSameForAnyNumberOfThreads) {
  // A fourteen-output benchmark, counted from the .ob line checked below.
  const std::string pla = shared("pla/misex3c.pla");
  if (!std::filesystem::exists(pla)) GTEST_SKIP() << "no benchmark file " << pla;
  std::string outs[2];
  for (int jobs = 1; jobs <= 2; ++jobs) {
    RunOptions options;
    options.args = {"-j", std::to_string(jobs), "--verify", pla};
    const testing::RunResult r = testing::run_program(".", "", options);
    ASSERT_EQ(r.status, 0) << r.err;
    // Fourteen outputs, but no progress in a pipe.
    EXPECT_EQ(r.err, "brevot: verified 14 covers\n");
    outs[jobs - 1] = r.out;
  }
  // The number of jobs must not change one byte of the PLA.
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_NE(outs[0].find(".ob d<7> d<6> d<5> d<4> d<3> d<2> d<1> d<0> cd<1> cd<0> c<1> c<0> cs<0> v<0>\n"),
            std::string::npos);
  // The PLA written reads back as covers of the original outputs.
  std::istringstream back_text(outs[0]);
  // Reading the output back as a PLA checks that it is well formed, not only that it looks the
  // same.
  const Pla back = read_pla(back_text, "back");
  std::ifstream original_text(pla);
  const Pla original = read_pla(original_text, pla);
  ASSERT_EQ(back.outputs, original.outputs);
  for (unsigned k = 0; k < back.outputs; ++k) {
    // Each output's cover in the written PLA is checked against the original output's own problem,
    // ON and DC sets included.
    EXPECT_TRUE(verify(original.problem(k), back.on.output(k)).ok) << k;
  }
}

// A `.type fr` PLA of 8 inputs and 2 outputs, 26 ON and 26 OFF cubes per
// output (the rest don't care), the same for every run of the tests.
std::string random_fr_pla(unsigned seed) {
  // A fixed seed and mt19937, whose sequence the standard fixes, give the same file on every run
  // and every platform.
  std::mt19937 rng(seed);
  auto cube = [&] {
    std::string c(8, '-');
    // Each position is '-' for roughly 15 of every 100 draws; otherwise a second draw picks 0 or
    // 1.
    for (char& x : c) x = rng() % 100 < 15 ? '-' : static_cast<char>('0' + rng() % 2);
    return c;
  };
  // Two cubes meet when no position has opposite fixed values. For example 1-0 and -10 share 110,
  // while 1-0 and 0-- share nothing.
  auto meet = [](const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != '-' && b[i] != '-' && a[i] != b[i]) return false;
    }
    return true;
  };
  std::string text = ".i 8\n.o 2\n.type fr\n";
  for (int k = 0; k < 2; ++k) {
    // Index 0 collects ON cubes and index 1 OFF cubes. ON fills first while OFF is still empty,
    // then every OFF candidate is tested against all 26 ON cubes.
    std::vector<std::string> sets[2];  // ON, OFF
    for (int side = 0; side < 2; ++side) {
      while (sets[side].size() < 26) {
        const std::string c = cube();
        bool clash = false;
        // A candidate that meets any cube of the other side is dropped, so ON and OFF never
        // overlap. The |= keeps scanning after a clash, which does not change the outcome.
        for (const std::string& o : sets[1 - side]) clash |= meet(c, o);
        if (!clash) sets[side].push_back(c);
      }
    }
    // The other output's column holds '~', so each row speaks of one output only, as in kTwo's
    // "001 ~1" row.
    for (const std::string& c : sets[0]) text += c + (k == 0 ? " 1~\n" : " ~1\n");
    for (const std::string& c : sets[1]) text += c + (k == 0 ? " 0~\n" : " ~0\n");
  }
  return text + ".e\n";
}

// Exact mode gives the same shared cover, bounds and text whatever the number
// of jobs, run after run, and nothing but the result on standard output.
TEST(CommandLine, ExactModeIsTheSameForAnyNumberOfJobs) {
  TempDir dir;
  // Seed 18 fixes one particular problem for every run of the test.
  dir.write("fr.pla", random_fr_pla(18));
  const std::string in = (dir.path / "fr.pla").string();
  // Timings differ from run to run, so every milliseconds value is masked before comparing the
  // outputs.
  const std::regex times("\"milliseconds\": [0-9.]+");
  std::string first;
  for (const char* jobs : {"1", "8"}) {
    // Twenty runs for each job count: forty runs in all, each compared with the very first one.
    for (int run = 0; run < 20; ++run) {
      RunOptions options;
      options.args = {"-j", jobs, "-a", "exact", "--format", "json", "--verify", in};
      const testing::RunResult r = testing::run_program(".", "", options);
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_EQ(r.err, "brevot: verified 2 covers\n") << "-j " << jobs << " run " << run;
      const std::string out = std::regex_replace(r.out, times, "\"milliseconds\": _");
      // Only the first run also checks the shape of the output; the rest need only match it.
      if (first.empty()) {
        first = out;
        // rfind with position 0 can only match at the start, so this is a starts-with test.
        ASSERT_EQ(out.rfind("{\"version\"", 0), 0u) << out;
        // Four newlines in the whole output, which with the first check means standard output
        // holds only the JSON result.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
        EXPECT_NE(out.find("\"pla_rows_proven_minimal\": true"), std::string::npos) << out;
      }
      ASSERT_EQ(out, first) << "-j " << jobs << " run " << run;
    }
  }
}

// The proven minimum number of rows from the benchmark table (its column
// minimum_rows), or -1 when it has none.
long known_minimum_rows(const std::string& name) {
  // Rereads the table on every call. The first line must be the expected header; it is checked but
  // not enforced, so a wrong header does not stop the scan.
  std::ifstream in(shared("reference_pla.tsv"));
  std::string line;
  std::getline(in, line);
  EXPECT_TRUE(line.starts_with("pla\tinputs\toutputs\t") && line.ends_with("\tminimum_rows")) << line;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::vector<std::string> c;
    for (std::string cell; std::getline(cells, cell, '\t');) c.push_back(cell);
    // Only rows of exactly six cells are considered. A "-" in the last column means no known
    // minimum, and std::stol throws on any other non-number there.
    if (c.size() == 6 && c[0] == name) return c[5] == "-" ? -1 : std::stol(c[5]);
  }
  // An unknown name also gives -1, which the caller's ASSERT_GT then rejects.
  return -1;
}

// Exact mode on whole benchmark PLAs: the outputs share rows, the cover has
// the proven minimum number of rows, is verified, and is the same text for
// -j 1 and -j 2. With --separate each output keeps its own exact cover.
TEST(CommandLine, ExactModeFindsTheFewestRowsOfAPla) {
  // GTEST_SKIP inside the loop leaves the whole test, so a missing first file also skips the
  // second.
  for (const char* name : {"bw", "5xp1"}) {
    const std::string pla = shared("pla/" + std::string(name) + ".pla");
    if (!std::filesystem::exists(pla)) GTEST_SKIP() << "no benchmark file " << pla;
    const long minimum = known_minimum_rows(name);
    // A minimum of -1, for no entry or "-", fails here instead of comparing against a meaningless
    // count.
    ASSERT_GT(minimum, 0) << name;
    std::string outs[2];
    for (int jobs = 1; jobs <= 2; ++jobs) {
      RunOptions options;
      options.args = {"-j", std::to_string(jobs), "-a", "exact", "--verify", "--stats", pla};
      const testing::RunResult r = testing::run_program(".", "", options);
      ASSERT_EQ(r.status, 0) << r.err;
      // The rows and the lower bound must both equal the table's minimum for the cover to be
      // proven minimal.
      EXPECT_NE(r.err.find("shared cover: " + std::to_string(minimum) + " rows, lower bound " +
                           std::to_string(minimum) + " rows, proven minimal\n"),
                std::string::npos)
          << name << r.err;
      // No time-limit message, so the proof was not cut short.
      EXPECT_EQ(r.err.find("time limit"), std::string::npos) << r.err;
      outs[jobs - 1] = r.out;
    }
    EXPECT_EQ(outs[0], outs[1]) << name;
    std::istringstream text(outs[0]);
    const Pla written = read_pla(text, "written");
    // The written PLA's row count must be the table's minimum.
    EXPECT_EQ(written.on.size(), static_cast<std::size_t>(minimum)) << name;
    std::ifstream original_text(pla);
    const Pla original = read_pla(original_text, pla);
    // verify checks the whole shared cover against the original PLA, and its fault text is printed
    // when it fails.
    const PlaCheck check = verify(original, written.on);
    EXPECT_TRUE(check.ok) << name << ": " << check.fault;

    // Each output on its own: the library's exact cover of that output.
    RunOptions separate;
    // --separate drops row sharing: each output is minimised on its own and printed as cubes under
    // its own heading.
    separate.args = {"-a", "exact", "--separate", "--format", "cubes", pla};
    const testing::RunResult r = testing::run_program(".", "", separate);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (unsigned k = 0; k < original.outputs; ++k) {
      expected += "# " + pla + " output " + std::to_string(k);
      // The name in parentheses is added only when the original PLA names output k.
      expected += k < original.output_names.size() ? " (" + original.output_names[k] + ")\n" : "\n";
      // The expected cubes are the library's exact cover of the same output's problem.
      for (const Cube& c : minimise(original.problem(k), Algorithm::exact).cover.cubes)
        expected += c.text() + "\n";
    }
    EXPECT_EQ(r.out, expected) << name;
  }
}

// Cut short by the time limit, exact mode hands out a correct cover with a
// proven bound on rows below its rows, and says that it is not proven.
TEST(CommandLine, ExactModeAtTheTimeLimitIsNotProven) {
  const std::string pla = shared("pla/ex1010.pla");
  if (!std::filesystem::exists(pla)) GTEST_SKIP() << "no benchmark file " << pla;
  RunOptions options;
  // A 0.05 s limit is far too short for exact mode to finish on this file.
  options.args = {"-a", "exact", "--time-limit", "0.05", "--verify", "--format", "json", pla};
  const testing::RunResult r = testing::run_program(".", "", options);
  ASSERT_EQ(r.status, 0) << r.err;
  // All ten outputs ran out of time, yet every cover must still verify.
  EXPECT_NE(r.err.find("the time limit ran out: 10 of 10 covers are the best found by then"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("verified 10 covers"), std::string::npos) << r.err;
  // Captures the rows, the row lower bound and the proven flag from the JSON.
  const std::regex rows(
      "\"pla_rows\": ([0-9]+), \"pla_row_lower_bound\": ([0-9]+), "
      "\"pla_rows_proven_minimal\": (true|false)");
  std::size_t seen = 0;
  for (std::sregex_iterator m(r.out.begin(), r.out.end(), rows), end; m != end; ++m, ++seen) {
    // The bound must be strictly below the rows and the flag false, so the output never claims a
    // proof it does not have.
    EXPECT_LT(std::stoul((*m)[2]), std::stoul((*m)[1])) << m->str();
    EXPECT_EQ((*m)[3], "false") << m->str();
  }
  // Ten matches, the same count as the covers named in the time-limit message.
  EXPECT_EQ(seen, 10u) << r.out;
}

}  // namespace
}  // namespace brevot
