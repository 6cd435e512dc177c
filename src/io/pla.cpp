// \brief PLA files: the reader (types f, fd, fr and fdr; every output its own
// single-output problem) and the writer of covers.
#include <charconv>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "brevot/error.hpp"
#include "brevot/io.hpp"
#include "model/cube_list.hpp"

namespace brevot {

namespace {

// Far above any PLA in use; keeps a mistyped count from asking for all memory.
constexpr unsigned long kMaxPositions = 100000;

struct PlaReader {
  const std::string& name;
  std::size_t line = 0;

  [[noreturn]] void fail(std::size_t at, const std::string& what) const {
    const std::string message = name + ", line " + std::to_string(at) + ": " + what;
    throw Error(Error::Kind::input, message, message + "\n");
  }
  [[noreturn]] void fail(const std::string& what) const { fail(line, what); }
};

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
      ++i;
    const std::size_t start = i;
    while (i < text.size() &&
           !(text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\f' || text[i] == '\v'))
      ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// A count after a keyword: one positive decimal number.
unsigned long count_of(const PlaReader& r, const std::vector<std::string_view>& w, bool zero_allowed) {
  const std::string keyword(w[0]);
  if (w.size() != 2) r.fail(keyword + " needs one number");
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), value);
  if (ec != std::errc() || end != w[1].data() + w[1].size())
    r.fail(keyword + " needs a number, not \"" + std::string(w[1]) + "\"");
  if (value == 0 && !zero_allowed) r.fail(keyword + " must be at least 1");
  if (value > kMaxPositions && keyword != ".p") r.fail(keyword + " " + std::string(w[1]) + " is too large");
  return value;
}

struct Declared {
  unsigned long value = 0;
  std::size_t line = 0;
};

struct OutputSets {
  CubeList on, dc, off;
  explicit OutputSets(unsigned n) : on(n), dc(n), off(n) {}
};

std::vector<Cube> cubes_of(const CubeList& list) {
  std::vector<Cube> out;
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.text(i));
  return out;
}

}  // namespace

Pla read_pla(std::istream& in, const std::string& name) {
  PlaReader r{name};
  std::optional<Declared> inputs, outputs, rows_declared;
  std::size_t ilb_line = 0, ob_line = 0;
  Pla pla;
  std::vector<OutputSets> sets;
  std::uint64_t rows = 0;

  auto declare = [&](std::optional<Declared>& slot, const std::vector<std::string_view>& w, bool zero) {
    const unsigned long value = count_of(r, w, zero);
    if (slot && slot->value != value)
      r.fail(std::string(w[0]) + " " + std::to_string(value) + " disagrees with " + std::string(w[0]) + " " +
             std::to_string(slot->value) + " on line " + std::to_string(slot->line));
    if (!slot) slot = Declared{value, r.line};
  };

  std::string text;
  while (std::getline(in, text)) {
    ++r.line;
    std::string_view line(text);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // '|' may part the input part from the output part.
    std::string spaced(line);
    for (char& c : spaced)
      if (c == '|') c = ' ';
    const std::vector<std::string_view> w = words(spaced);
    if (w.empty()) continue;
    const std::string_view key = w[0];
    // Some older PLAs open with a title: one word before everything else
    // that cannot be a row.
    if (!inputs && !outputs && w.size() == 1 && key[0] != '.' &&
        key.find_first_not_of("01-~") != std::string_view::npos) {
      continue;
    }
    if (key[0] == '.') {
      if (key == ".i") {
        if (inputs == std::nullopt && !sets.empty()) r.fail(".i after the first row");
        declare(inputs, w, false);
      } else if (key == ".o") {
        if (outputs == std::nullopt && !sets.empty()) r.fail(".o after the first row");
        declare(outputs, w, false);
      } else if (key == ".p") {
        declare(rows_declared, w, true);
      } else if (key == ".e" || key == ".end") {
        break;
      } else if (key == ".ilb") {
        pla.input_names.assign(w.begin() + 1, w.end());
        ilb_line = r.line;
      } else if (key == ".ob") {
        pla.output_names.assign(w.begin() + 1, w.end());
        ob_line = r.line;
      } else if (key == ".type") {
        if (w.size() != 2 || (w[1] != "f" && w[1] != "fd" && w[1] != "fr" && w[1] != "fdr"))
          r.fail(".type must be f, fd, fr or fdr");
        if (!sets.empty()) r.fail(".type after the first row");
        pla.type = std::string(w[1]);
      } else if (key == ".mv" || key == ".kiss" || key == ".symbolic" || key == ".symbolic-output" ||
                 key == ".label") {
        r.fail(std::string(key) + ": multiple-valued and symbolic PLAs are not supported");
      } else {
        r.fail("unsupported keyword " + std::string(key));
      }
      continue;
    }

    // A row: the input part, then the output part.
    if (!inputs) r.fail("a row before .i");
    if (!outputs) r.fail("a row before .o");
    const unsigned n = static_cast<unsigned>(inputs->value);
    const unsigned m = static_cast<unsigned>(outputs->value);
    if (sets.empty()) sets.assign(m, OutputSets(n));
    std::string cube, values;
    if (w.size() == 2) {
      if (w[0].size() != n)
        r.fail("the input part has " + std::to_string(w[0].size()) + " characters, .i says " +
               std::to_string(n));
      if (w[1].size() != m)
        r.fail("the output part has " + std::to_string(w[1].size()) + " characters, .o says " +
               std::to_string(m));
      cube = w[0];
      values = w[1];
    } else {
      std::string joined;
      for (const std::string_view part : w) joined += part;
      if (joined.size() != std::size_t{n} + m)
        r.fail("the row has " + std::to_string(joined.size()) + " characters, .i and .o say " +
               std::to_string(std::size_t{n} + m));
      cube = joined.substr(0, n);
      values = joined.substr(n);
    }
    for (std::size_t p = 0; p < cube.size(); ++p) {
      if (cube[p] != '0' && cube[p] != '1' && cube[p] != '-')
        r.fail("input " + std::to_string(p + 1) + " is '" + std::string(1, cube[p]) + "', not 0, 1 or -");
    }
    const bool has_on = pla.type.find('f') != std::string::npos;
    const bool has_dc = pla.type.find('d') != std::string::npos;
    const bool has_off = pla.type.find('r') != std::string::npos;
    for (unsigned k = 0; k < m; ++k) {
      switch (values[k]) {
        case '1':
          if (has_on) sets[k].on.push(cube);
          break;
        case '-':
          if (has_dc) sets[k].dc.push(cube);
          break;
        case '0':
          if (has_off) sets[k].off.push(cube);
          break;
        case '~':
          break;
        default:
          r.fail("output " + std::to_string(k + 1) + " is '" + std::string(1, values[k]) +
                 "', not 0, 1, - or ~");
      }
    }
    ++rows;
  }

  const std::size_t end_line = r.line;
  if (!inputs) r.fail(end_line, ".i is missing");
  if (!outputs) r.fail(end_line, ".o is missing");
  pla.inputs = static_cast<unsigned>(inputs->value);
  pla.outputs = static_cast<unsigned>(outputs->value);
  if (!pla.input_names.empty() && pla.input_names.size() != pla.inputs)
    r.fail(ilb_line, ".ilb names " + std::to_string(pla.input_names.size()) + " inputs, .i says " +
                         std::to_string(pla.inputs));
  if (!pla.output_names.empty() && pla.output_names.size() != pla.outputs)
    r.fail(ob_line, ".ob names " + std::to_string(pla.output_names.size()) + " outputs, .o says " +
                        std::to_string(pla.outputs));
  if (rows_declared && rows_declared->value != rows)
    r.fail(rows_declared->line,
           ".p says " + std::to_string(rows_declared->value) + " rows, the PLA has " + std::to_string(rows));
  if (sets.empty()) sets.assign(pla.outputs, OutputSets(pla.inputs));

  const bool has_off = pla.type.find('r') != std::string::npos;
  pla.functions.reserve(pla.outputs);
  for (unsigned k = 0; k < pla.outputs; ++k) {
    OutputSets& s = sets[k];
    // A minterm both ON and DC is a don't care; without an OFF set, DC is
    // what the OFF list and ON leave, whatever the DC list says.
    // Past the limits the output is refused when minimised; the work stops
    // early then (see io.hpp).
    const bool within = pla.inputs <= kMaxVariables;
    CubeList on = s.dc.empty() || !within ? std::move(s.on) : sharp(s.on, s.dc, kMaxMinterms);
    CubeList dc = std::move(s.dc);
    if (has_off && within) {
      CubeList specified = on;
      specified.append(dc);
      specified.append(s.off);
      dc.append(complement(specified, kMaxMinterms));
    }
    Problem problem;
    problem.n = pla.inputs;
    problem.on = cubes_of(on);
    problem.dc = cubes_of(dc);
    problem.name = pla.outputs == 1 ? name : name + " output " + std::to_string(k);
    pla.functions.push_back(std::move(problem));
  }
  return pla;
}

void write_pla(std::ostream& out, const Pla& header, const std::vector<Cover>& covers) {
  if (covers.size() != header.outputs)
    throw Error(Error::Kind::usage, "write_pla: one cover per output is needed",
                "write_pla: one cover per output is needed\n");
  // Rows in order of first appearance; a repeated input part gets one more 1.
  std::vector<std::string> inputs;
  std::vector<std::string> values;
  std::unordered_map<std::string, std::size_t> row_of;
  for (std::size_t k = 0; k < covers.size(); ++k) {
    for (const Cube& cube : covers[k].cubes) {
      if (cube.width() != header.inputs)
        throw Error(Error::Kind::usage, "write_pla: a cube's width differs from .i",
                    "write_pla: a cube's width differs from .i\n");
      std::string part = cube.text();
      for (char& c : part)
        if (c == 'X') c = '-';
      const auto [it, fresh] = row_of.emplace(part, inputs.size());
      if (fresh) {
        inputs.push_back(std::move(part));
        values.emplace_back(header.outputs, '0');
      }
      values[it->second][k] = '1';
    }
  }
  std::ostringstream text;
  text << ".i " << header.inputs << "\n.o " << header.outputs << "\n";
  if (!header.input_names.empty()) {
    text << ".ilb";
    for (const std::string& s : header.input_names) text << ' ' << s;
    text << "\n";
  }
  if (!header.output_names.empty()) {
    text << ".ob";
    for (const std::string& s : header.output_names) text << ' ' << s;
    text << "\n";
  }
  text << ".type f\n.p " << inputs.size() << "\n";
  for (std::size_t i = 0; i < inputs.size(); ++i) text << inputs[i] << ' ' << values[i] << "\n";
  text << ".e\n";
  out << text.str();
}

}  // namespace brevot
