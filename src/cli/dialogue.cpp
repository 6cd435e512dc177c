#include "cli/dialogue.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "algorithms/registry.hpp"
#include "cli/exit.hpp"
#include "cli/readk.hpp"
#include "cli/terminal.hpp"
#include "io/problem_text.hpp"
#include "io/readf.hpp"
#include "io/result_file.hpp"
#include "model/block.hpp"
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

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

Step run(Keyboard& kb) {
  const std::uint32_t mem1 = coreleft();
  set_mem2(mem1);

  term::clear_screen();
  say("                      L O G I C    M I N I M I S A T I O N\n\n");
  say("                                   U S I N G              \n\n");
  say("                                  C U V A N T             \n\n\n\n");
  say(algorithm_menu());
  long long choice = 0;
  const auto count = static_cast<long long>(heuristic_table().size());
  if (!ask_number(kb, algorithm_prompt(), 1, count, choice)) return Step::stop;

  term::clear_screen();
  say("\n\n\n\n\n\n");
  say(data_entry_menu());
  long long option = 0;
  if (!ask_number(kb, kOptionPrompt, 1, 3, option)) return Step::stop;
  if (option == 3) return Step::stop;

  std::string infile;
  std::string outfile;
  // The problem's text: read from the named file, or as entered.
  std::string text;
  if (option == 2) {
    kb.discard_line();
    if (!ask_name(kb, "\n               Enter input filename (in.dat) -> ", "in.dat", infile))
      return Step::stop;
    if (!ask_name(kb, "\n               Enter output filename (out.dat) -> ", "out.dat", outfile)) {
      return Step::stop;
    }
  } else {
    long long n = 0;
    if (!ask_number(kb, kVariablesPrompt, 1, 255, n)) return Step::stop;
    say("\nEnter ON array\n--------------\n");
    if (!readk(kb, 0, static_cast<unsigned>(n), text)) return Step::stop;
    say("\nEnter DC array\n--------------\n");
    if (!readk(kb, 1, static_cast<unsigned>(n), text)) return Step::stop;
    // in.dat is replaced only now, whole; the run works from what was
    // entered, whatever in.dat holds later.
    replace_in_dat(text);
    infile = "in.dat";
    say("\nEnter output filename (out.dat) -> ");
    kb.discard_line();
    if (kb.line(outfile) == Input::end) return Step::stop;
    if (outfile.empty()) outfile = "out.dat";
  }

  // The problem file is read once, whole: the echo and the reader both work
  // from this text (so a pipe serves as well as a file).
  if (option == 2 && !read_problem_text(infile, text)) {
    end_program(message_lines({MessageId::dialogue_input_unopened, {infile}}));
  }
  TextFile out;
  // Appending: what the file held before is kept. The lock is held until
  // the run's block is complete, so that the blocks of runs appending to
  // the same file at the same time do not mix.
  if (!out.open(outfile, "a")) {
    end_program(message_lines({MessageId::dialogue_output_unopened, {outfile}}));
  }
  out.lock();

  out.put(echo_block(text));
  // The echo stays in the file even if reading the problem ends the program.
  out.flush();

  using Clock = std::chrono::steady_clock;
  const Clock::time_point clk1 = Clock::now();
  Clock::time_point clk2;
  Clock::time_point clk3;
  Block s;
  {
    ProblemReader reader(std::string_view(text), infile);
    Minterms m = read_minterms(reader);
    std::string().swap(text);               // read: its memory goes back before the algorithm runs
    if (m.all_x != Minterms::AllX::none) {  // a cube of all X: its one-cube cover is the result
      s = std::move(m.cover);
      clk2 = clk3 = Clock::now();
    } else {
      clk2 = Clock::now();
      s = heuristic_table()[static_cast<std::size_t>(choice - 1)].run(std::move(m.ondc), std::move(m.on));
      clk3 = Clock::now();
    }
  }

  term::clear_screen();
  say(kCoverHeading);
  out.put(kCoverHeading);
  fprtout(s, out);
  out.put("\n");
  say("\n");

  const std::string report =
      run_report(seconds(clk2 - clk1), seconds(clk3 - clk2), ncubes(s),
                 static_cast<long>(static_cast<std::uint32_t>(mem1 - mem2())), std::to_string(choice));
  say(report);
  out.put(report);
  out.put(kRunSeparator);
  out.flush();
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
  s = Block();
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
