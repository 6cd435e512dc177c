#include "cli/dialogue.hpp"

#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "algorithms/registry.hpp"
#include "algorithms/run.hpp"
#include "cli/exit.hpp"
#include "cli/readk.hpp"
#include "cli/terminal.hpp"
#include "io/problem_text.hpp"
#include "io/readf.hpp"
#include "io/result_file.hpp"
#include "runtime/memory.hpp"
#include "runtime/messages.hpp"

namespace brevot {

namespace {

constexpr std::string_view kNotice =
    "\tCopyright (C) the BREVOT authors.\n"
    "\tThis program is free to use, to copy and to distribute.\n"
    "\tIt comes with no warranty of any kind.\n"
    "\n"
    "\t\t\tPress any key to continue\n";

constexpr std::string_view kOptionPrompt = "\n               Please enter 1, 2 or 3 -> ";
constexpr std::string_view kVariablesPrompt = "\n               Enter number of variables (1 - 255) -> ";

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// One line of a menu box: 15 spaces, a vertical line, `inner`, a vertical line.
std::string box_line(const std::string& inner) { return "               \u2551" + inner + "\u2551\n"; }

std::string box_top(int width) { return "               \u2554" + repeat("\u2550", width) + "\u2557\n"; }

std::string box_bottom(int width) { return "               \u255a" + repeat("\u2550", width) + "\u255d"; }

std::string spaces(int k) { return std::string(static_cast<std::size_t>(k), ' '); }

// The heuristics of the registry in two columns, the first half on the left.
std::string algorithm_menu() {
  const std::string empty = box_line(spaces(49));
  const auto table = heuristic_table();
  const std::size_t rows = (table.size() + 1) / 2;
  auto item = [&](std::size_t k) {
    return k < table.size() ? std::to_string(k + 1) + ". " + std::string(table[k].module) : spaces(11);
  };
  std::string menu = box_top(49) + empty + box_line(spaces(17) + "ALGORITHM MENU" + spaces(18)) +
                     box_line(spaces(17) + "--------------" + spaces(18));
  for (std::size_t r = 0; r < rows; ++r) {
    if (r > 0) menu += empty;
    menu += box_line(spaces(8) + item(r) + spaces(11) + item(r + rows) + spaces(8));
  }
  return menu + empty + box_bottom(49) + "\n\n\n";
}

std::string algorithm_prompt() {
  return "               Please choose one algorithm to run. (1 to " +
         std::to_string(heuristic_table().size()) + ") -> ";
}

std::string data_entry_menu() {
  const std::string empty = box_line(spaces(44));
  return box_top(44) + empty + box_line(spaces(13) + "MENU FOR DATA ENTRY" + spaces(12)) +
         box_line(spaces(13) + "-------------------" + spaces(12)) +
         box_line(spaces(11) + "1.    Keyboard entry" + spaces(13)) + empty +
         box_line(spaces(11) + "2.    Data file entry" + spaces(12)) + empty +
         box_line(spaces(11) + "3.    EXIT" + spaces(23)) + empty + box_bottom(44) + "\n\n";
}

enum class Step { again, stop };

// Prints `prompt` and reads a number until it lies in [low, high]; every
// refusal drops the rest of the line, beeps and asks again. False at the end
// of input.
bool ask_number(Keyboard& kb, std::string_view prompt, long long low, long long high, long long& value) {
  for (;;) {
    say(prompt);
    const Input got = kb.number(value);
    if (got == Input::end) return false;
    if (got == Input::ok && value >= low && value <= high) return true;
    kb.discard_line();
    errsound();
  }
}

// A file name read as a whole line; an empty line gives `fallback`.
bool ask_name(Keyboard& kb, std::string_view prompt, const char* fallback, std::string& name) {
  say(prompt);
  if (kb.line(name) == Input::end) return false;
  if (name.empty()) name = fallback;
  return true;
}

bool stdout_failed() { return std::fflush(stdout) != 0 || std::ferror(stdout) != 0; }

[[noreturn]] void end_after_stdout_failure() {
  // Standard output could not take what the program wrote: said on stderr.
  std::fputs(message_lines({MessageId::stdout_failed, {}}).c_str(), stderr);
  terminate_program(1);
}

// What one run asks of the user.
struct Request {
  std::size_t choice = 0;  ///< the menu number of the heuristic
  std::string infile;
  std::string outfile;
  /// The problem's text: as entered at the keyboard, or read from `infile`.
  std::string text;
};

// The title screen and the algorithm menu: the menu number chosen.
bool ask_algorithm(Keyboard& kb, Request& r) {
  term::clear_screen();
  say("                      L O G I C    M I N I M I S A T I O N\n\n");
  say("                                   U S I N G              \n\n");
  say("                                  C U V A N T             \n\n\n\n");
  say(algorithm_menu());
  long long choice = 0;
  const auto count = static_cast<long long>(heuristic_table().size());
  if (!ask_number(kb, algorithm_prompt(), 1, count, choice)) return false;
  r.choice = static_cast<std::size_t>(choice);
  return true;
}

// Data file entry: the names of the problem file and the result file.
bool ask_files(Keyboard& kb, Request& r) {
  kb.discard_line();
  return ask_name(kb, "\n               Enter input filename (in.dat) -> ", "in.dat", r.infile) &&
         ask_name(kb, "\n               Enter output filename (out.dat) -> ", "out.dat", r.outfile);
}

// Keyboard entry: the two lists typed in, written to in.dat as the problem
// file, then the name of the result file.
bool enter_problem(Keyboard& kb, Request& r) {
  long long n = 0;
  if (!ask_number(kb, kVariablesPrompt, 1, 255, n)) return false;
  say("\nEnter ON array\n--------------\n");
  if (!readk(kb, 0, static_cast<unsigned>(n), r.text)) return false;
  say("\nEnter DC array\n--------------\n");
  if (!readk(kb, 1, static_cast<unsigned>(n), r.text)) return false;
  // in.dat is replaced only now, whole; the run works from what was
  // entered, whatever in.dat holds later.
  replace_in_dat(r.text);
  r.infile = "in.dat";
  say("\nEnter output filename (out.dat) -> ");
  kb.discard_line();
  if (kb.line(r.outfile) == Input::end) return false;
  if (r.outfile.empty()) r.outfile = "out.dat";
  return true;
}

// The data entry menu and what the choice leads to; false at EXIT and at
// the end of input. A problem file is read once, whole: the echo and the
// reader both work from its text (so a pipe serves as well as a file).
bool ask_problem(Keyboard& kb, Request& r) {
  term::clear_screen();
  say("\n\n\n\n\n\n");
  say(data_entry_menu());
  long long option = 0;
  if (!ask_number(kb, kOptionPrompt, 1, 3, option) || option == 3) return false;
  if (option == 1) return enter_problem(kb, r);
  if (!ask_files(kb, r)) return false;
  if (!read_problem_text(r.infile, r.text)) {
    end_program(message_lines({MessageId::dialogue_input_unopened, {r.infile}}));
  }
  return true;
}

// Opens the result file for appending (what it held before is kept) and
// writes the echo of the problem. The lock is held until the run's block is
// complete, so that the blocks of runs appending to the same file at the
// same time do not mix.
void open_result_file(TextFile& out, const Request& r) {
  if (!out.open(r.outfile, "a")) {
    end_program(message_lines({MessageId::dialogue_output_unopened, {r.outfile}}));
  }
  out.lock();
  out.put(echo_block(r.text));
  // The echo stays in the file even if reading the problem ends the program.
  out.flush();
}

// The library's pipeline on the problem's text, read as the problem file
// `infile`; the text's memory goes back before the heuristic runs.
Run minimise_text(Request& r) {
  auto read = [&] {
    ProblemReader reader(std::string_view(r.text), r.infile);
    Minterms m = read_minterms(reader);
    std::string().swap(r.text);
    return m;
  };
  return run(heuristics()[r.choice - 1], read);
}

// The cubes shown: the cover's, except that a function which is a don't care
// everywhere (a DC cube of all X, no ON minterm) shows that cube, all "-".
std::vector<std::string> shown_cubes(const Run& run) {
  const Cover& cover = run.result.cover;
  if (run.all_x == Minterms::AllX::in_dc && cover.cubes.empty()) return {std::string(cover.n, '-')};
  std::vector<std::string> cubes;
  for (const Cube& cube : cover.cubes) cubes.push_back(cube.text());
  return cubes;
}

// The cover and the run's report, on the screen and in the result file; the
// separator closes the run's block in the file.
void show_result(const Run& run, const Request& r, TextFile& out) {
  term::clear_screen();
  say(kCoverHeading);
  out.put(kCoverHeading);
  const std::vector<std::string> cubes = shown_cubes(run);
  fprtout(cubes, out);
  out.put("\n");
  say("\n");

  const Stats& stats = run.result.stats;
  const std::string report =
      run_report(stats.generation_seconds, stats.minimisation_seconds, static_cast<unsigned>(cubes.size()),
                 static_cast<long>(stats.memory_bytes), std::to_string(r.choice));
  say(report);
  out.put(report);
  out.put(kRunSeparator);
  out.flush();
}

Step run(Keyboard& kb) {
  Request r;
  if (!ask_algorithm(kb, r) || !ask_problem(kb, r)) return Step::stop;
  TextFile out;
  open_result_file(out, r);
  show_result(minimise_text(r), r, out);
  out.unlock();
  // Standard output that failed (a closed pipe, a full device) ends the
  // program once the block is complete in the result file.
  if (stdout_failed()) {
    out.close();
    end_after_stdout_failure();
  }

  say("\a\aDo you want to minimize another array (Y/N)\n");
  char again = 0;
  const Input got = kb.next_nonblank(again);
  out.close();
  return got == Input::ok && (again == 'y' || again == 'Y') ? Step::again : Step::stop;
}

}  // namespace

int dialogue() {
  // A closed pipe on standard output is seen as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  init_alloc_points_from_env();
  term::init();
  Keyboard kb(stdin, errsound);

  try {
    term::clear_screen();
    say("\n\n\n\t\t\tBREVOT (LOGIC MINIMIZATION) VER 1.0\n");
    say("\t\t        ===================================\n\n");
    say(kNotice);
    if (term::wait_key()) {
      while (run(kb) == Step::again) {
      }
    }
  } catch (const Error& e) {
    // The library's errors render the dialogue's exact lines.
    end_program(e.lines());
  } catch (const std::bad_alloc&) {
    // Memory refused by the system outside every allocation point's region.
    end_program(message_lines({MessageId::out_of_memory, {}}));
  }
  if (stdout_failed()) end_after_stdout_failure();
  return 0;
}

}  // namespace brevot
