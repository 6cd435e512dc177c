/*
 * Renders messages from a constant table indexed by MessageId, in which each row gives the error
 * kind and up to three text patterns whose {k} places are filled from the message's fields.
 * `message_lines` builds the printed form, one line per non-empty part with line ends included.
 * `message_line` builds the one-line form from the text proper and the after part only, with
 * trailing blanks stripped and lines joined by "; ". `Error` uses both: its what() is the one-line
 * form, computed once at construction, and `lines()` renders the full text from the stored message
 * on every call. The alloc_verbatim id bypasses the table and takes both forms from its fields.
 */
#include "runtime/messages.hpp"

#include <array>
#include <string_view>

namespace brevot {

namespace {

using Kind = Error::Kind;

// One row of the table; its position in kTable must equal the numeric value of `id`, because
// `entry` finds a row by that value alone.
struct Entry {
  MessageId id;
  Kind kind;
  std::string_view text;    // the text proper, one or more lines
  std::string_view ending;  // the closing line, or empty
  std::string_view after;   // lines printed after the closing line, or empty
};

// The texts exactly as printed, their spelling and numbering included: they
// are what users and scripts see. An allocation point's number belongs to
// its event, not to its place in the code.
constexpr std::array kTable = {
    Entry{MessageId::none, Kind::usage, "", "", ""},
    Entry{MessageId::too_many_variables, Kind::limit,
          "No. of variables exceeded maximum limit of 255 in input file.", "Program terminated.", ""},
    Entry{MessageId::too_many_minterms, Kind::limit, "Maximum number of minterms exceeded !",
          "Program terminated.", ""},
    Entry{MessageId::malformed_problem, Kind::input, "Error in input file {0}, line {1}: {2}.",
          "Program terminated.", ""},
    Entry{MessageId::problem_too_large, Kind::input,
          "Error in input file {0}: it is larger than {1} bytes, the largest problem file.",
          "Program terminated.", ""},
    Entry{MessageId::input_too_large, Kind::input,
          "Error in input file {0}: it is larger than {1} bytes, the largest input read.",
          "Program terminated.", ""},
    Entry{MessageId::open_failed, Kind::file, "Error opening file, {0}", "", ""},
    Entry{MessageId::read_failed, Kind::file, "Error reading file, {0}", "Program terminated.", ""},
    Entry{MessageId::write_failed, Kind::file, "Error writing file, {0}", "Program terminated.", ""},
    Entry{MessageId::in_dat_unavailable, Kind::file, "Error opening file, in.dat.", "Program terminated", ""},
    Entry{MessageId::no_variables, Kind::usage, "A problem needs at least one variable.", "", ""},
    Entry{MessageId::cube_width, Kind::usage, "The cube {0} has {1} positions, {2} expected.", "", ""},
    Entry{MessageId::cube_character, Kind::usage, "a cube holds only 0, 1 and X: \"{0}\"", "", ""},
    Entry{MessageId::cube_widths, Kind::usage, "The cubes {0} and {1} have different widths.", "", ""},
    Entry{MessageId::cube_position, Kind::usage, "The cube {0} has no variable {1}.", "", ""},
    Entry{MessageId::call_refused, Kind::usage, "{0}: {1}", "", ""},
    Entry{MessageId::row_width, Kind::usage, "a cube of {0} variables among rows of {1} inputs", "", ""},
    Entry{MessageId::malformed_pla, Kind::input, "{0}, line {1}: {2}", "", ""},
    Entry{MessageId::pla_unopened, Kind::file, "cannot open {0}: {1}", "", ""},
    Entry{MessageId::nothing_to_read, Kind::file, "{0}: nothing to read", "", ""},
    Entry{MessageId::pla_unwritten, Kind::file, "cannot write {0}", "", ""},
    Entry{MessageId::map_inputs, Kind::usage, "a Karnaugh map shows functions of 1 to 6 inputs; {0} has {1}",
          "", ""},
    Entry{MessageId::map_names, Kind::usage, "a Karnaugh map needs one name per input", "", ""},
    Entry{MessageId::dialogue_input_unopened, Kind::file, "Error opening file, {0}", "Program Terminated - 1",
          ""},
    Entry{MessageId::dialogue_output_unopened, Kind::file, "Error opening file, {0}",
          "Program Terminated - 2", ""},
    Entry{MessageId::out_of_memory, Kind::out_of_memory, "Out of memory", "Program terminated.", ""},
    Entry{MessageId::stdout_failed, Kind::file, "Error writing standard output", "Program terminated.", ""},
    Entry{MessageId::alloc_readk_cube, Kind::out_of_memory, "Out of memory -- READK, *cube ",
          "Program terminated - 1", ""},
    Entry{MessageId::alloc_fprtin_cube, Kind::out_of_memory, "Out of memory -- FPRTIN, *cube",
          "Program terminated - 1", ""},
    Entry{MessageId::alloc_copy_on, Kind::out_of_memory, "Out of memory -- CV, *b", "Program terminated - 3",
          ""},
    Entry{MessageId::alloc_readf_variables, Kind::out_of_memory, "Out of Memory -- READF, *nn",
          "Program terminated - 1", ""},
    Entry{MessageId::alloc_readf_array, Kind::out_of_memory, "Out of memory -- READF, *a",
          "Progam terminated - 2", ""},
    Entry{MessageId::alloc_readf_count, Kind::out_of_memory, "Out of Memory -- READF, *cnn",
          "Program terminated - 3", ""},
    Entry{MessageId::alloc_readf_cube, Kind::out_of_memory, "Out of Memory -- READF, *cube",
          "Program terminated - 4", ""},
    Entry{MessageId::alloc_readf_x_list, Kind::out_of_memory, "Out of Memory -- READF, *px",
          "Program terminated - 5", ""},
    Entry{MessageId::alloc_readf_cube_chars, Kind::out_of_memory, "Out of Memory -- READF, *b",
          "Program terminated - 7", ""},
    Entry{MessageId::alloc_readf_base_term, Kind::out_of_memory, "Out of Memory -- READF, *temp",
          "Program terminated - 8", ""},
    Entry{MessageId::alloc_readf_grow_single, Kind::out_of_memory, "Out of Memory -- READF, *a",
          "Program terminated - 9", ""},
    Entry{MessageId::alloc_readf_grow_base, Kind::out_of_memory, "Out of Memory -- READF, *a",
          "Program terminated - 10", ""},
    Entry{MessageId::alloc_readf_hold, Kind::out_of_memory, "Out of Memory -- READF, *hold",
          "Program terminated - 11", ""},
    Entry{MessageId::alloc_readf_grow_expanded, Kind::out_of_memory, "Out of Memory -- READF, *a",
          "Program terminated - 12", ""},
    Entry{MessageId::alloc_heuristic, Kind::out_of_memory, "Out of memory -- {0}, *{1}",
          "Program terminated - {2}", ""},
    Entry{MessageId::alloc_heuristic_counts, Kind::out_of_memory, "Out of memory -- {0}, *{1}",
          "Program terminated - {2}", "n = {3}, count = {4}"},
    Entry{MessageId::alloc_verbatim, Kind::out_of_memory, "{0}", "", ""},
};

// The table is in the order of the ids: an entry is found by its id.
constexpr bool in_id_order() {
  // Evaluated at compile time, so a row added or moved out of the id order stops the build instead
  // of giving some message the wrong text.
  for (std::size_t k = 0; k < kTable.size(); ++k) {
    if (static_cast<std::size_t>(kTable[k].id) != k) return false;
  }
  return true;
}
static_assert(in_id_order(), "kTable must list the messages in the order of MessageId");

// The verbatim message has no table text: field 0 holds its one-line form and field 1 its lines,
// so both renderers test for it before reading the row.
bool is_verbatim(MessageId id) { return id == MessageId::alloc_verbatim; }

// An id's value is its row's index, as checked above; the index itself is not bounds-checked.
const Entry& entry(MessageId id) { return kTable[static_cast<std::size_t>(id)]; }

// `pattern` with {k} replaced by field k.
void fill(std::string& out, std::string_view pattern, const std::vector<std::string>& fields) {
  // A place is exactly three characters, '{', one digit and '}', so only fields 0 to 9 can be
  // named. A place whose index is not below fields.size() is dropped whole, and any other brace is
  // copied as text. Example: "Error opening file, {0}" with fields {"a.txt"} gives "Error opening
  // file, a.txt", and with no fields it gives "Error opening file, ".
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
      const auto k = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (k < fields.size()) out += fields[k];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
}

// Appends the lines of `text` to `line`, each without trailing blanks,
// empty ones left out, joined by "; ".
void join_lines(std::string& line, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Trailing blanks go before the empty test, so a line of spaces is left out too. For example,
    // the READK text "Out of memory -- READK, *cube " is joined without its final space.
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // `start` moves past the newline before a line can be skipped, so skipped lines still advance.
    // A text without a final newline ends when `start` passes its size.
    start = end + 1;
    if (part.empty()) continue;
    if (!line.empty()) line += "; ";
    line += part;
  }
}

}  // namespace

Error::Kind message_kind(MessageId id) { return entry(id).kind; }

// Only these two ids have a one-line pattern that starts with {0}; others that name the file, such
// as pla_unopened, put it later in the text.
bool opens_with_file(MessageId id) {
  return id == MessageId::malformed_pla || id == MessageId::nothing_to_read;
}

std::string message_lines(const Message& message) {
  // Field 1 is returned as given, with no line end added; with fewer than two fields the lines are
  // empty.
  if (is_verbatim(message.id)) return message.fields.size() > 1 ? message.fields[1] : std::string();
  const Entry& e = entry(message.id);
  std::string out;
  // The empty test is on the pattern, not the filled text, so a part whose fields are empty still
  // yields a line end. Example: alloc_heuristic with fields {"M","b","3"} gives "Out of memory --
  // M, *b\nProgram terminated - 3\n".
  for (const std::string_view part : {e.text, e.ending, e.after}) {
    if (part.empty()) continue;
    fill(out, part, message.fields);
    out += '\n';
  }
  return out;
}

std::string message_line(const Message& message) {
  // Field 0 is the one-line form; with no fields the result is empty.
  if (is_verbatim(message.id)) return message.fields.empty() ? std::string() : message.fields[0];
  const Entry& e = entry(message.id);
  std::string text;
  std::string line;
  // The closing line is never rendered here. The text proper and the after part are filled
  // separately and split into lines, so alloc_heuristic_counts with fields {"M","b","3","5","7"}
  // gives "Out of memory -- M, *b; n = 5, count = 7".
  fill(text, e.text, message.fields);
  join_lines(line, text);
  if (!e.after.empty()) {
    text.clear();
    fill(text, e.after, message.fields);
    join_lines(line, text);
  }
  return line;
}

Message heuristic_point(const std::string& module, const char* block, int number) {
  // The field order matches the places of alloc_heuristic: module fills {0}, block fills {1}, and
  // the number fills the {2} of the closing line.
  return {MessageId::alloc_heuristic, {module, block, std::to_string(number)}};
}

Error::Error(MessageId id, std::vector<std::string> fields) : Error(Message{id, std::move(fields)}) {}

// The base class is initialized before any member, so what() is built from `message` before it is
// moved into message_, which `lines()` renders later.
Error::Error(Message message)
    : std::runtime_error(message_line(message)),
      kind_(message_kind(message.id)),
      message_(std::move(message)) {}

// Built anew on each call, so it holds the closing line that what() leaves out.
std::string Error::lines() const { return message_lines(message_); }

}  // namespace brevot
