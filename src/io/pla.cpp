// \brief Reading PLAs: the keywords, the rows as packed multi-output cubes, and
// the ON, DC and OFF sets each `.type` and `.phase` give.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brevot/error.hpp"
#include "brevot/io.hpp"
#include "io/pla_access.hpp"
#include "io/pla_lexer.hpp"
#include "model/algebra.hpp"

namespace brevot {

namespace {

using model::CubeSet;
using model::Shape;
using model::Word;

// The first value given and its line, which names the earlier declaration when a repeat disagrees.
struct Declared {
  unsigned long value = 0;
  std::size_t line = 0;
};

// The sets as the rows give them, with the line of each ON and OFF row for
// the message about an overlap.
struct Rows {
  // The ON, DC and OFF cubes as the rows give them. `f_lines[i]` and `r_lines[i]` are the lines of
  // the i-th cube of `f` and `r`.
  CubeSet f, d, r;
  std::vector<std::size_t> f_lines, r_lines;
  // Counts every row read, including rows that add no cube, for the comparison with `.p`.
  std::uint64_t count = 0;
};

// Keywords update the reader's state, rows add cubes to `rows_`, and `build` derives the final
// sets once the input ends. `rows_` exists only after both `.i` and `.o` are read, and its Shape
// comes from them.
class Reader {
 public:
  Reader(std::streambuf& in, const std::string& name) : lex_(in, name) { pla_.name = name; }
  Pla read();

 private:
  void keyword(const pla::Line& l);
  void declare(std::optional<Declared>& slot, const pla::Line& l, unsigned long limit, const char* what);
  void row(const pla::Line& l);
  void names(std::vector<std::string>& names, std::size_t count, std::size_t line, const char* keyword,
             const char* what, char prefix, bool reversed);
  void build();
  CubeSet complement(const CubeSet& f, std::size_t line, const std::string& what);
  CubeSet sharp(const CubeSet& a, const CubeSet& b, std::size_t line, const std::string& what);
  // Reports a set whose derivation outgrew `kMaxPlaComplementCubes`, and never returns.
  [[noreturn]] void too_large(std::size_t line, const std::string& what) const {
    lex_.fail(line, what + ", found by complement, would take more than " +
                        std::to_string(kMaxPlaComplementCubes) + " cubes: too many to hold");
  }
  void warn(std::size_t line, const std::string& what) {
    pla_.warnings.push_back(pla_.name + ", line " + std::to_string(line) + ": " + what);
  }

  pla::Lexer lex_;
  Pla pla_;
  std::optional<Declared> inputs_, outputs_, rows_declared_;
  std::size_t ilb_line_ = 0, ob_line_ = 0, phase_line_ = 0, type_line_ = 0;
  bool ilb_ = false, ob_ = false;
  std::optional<Rows> rows_;
};

// Characters a row may hold. This also serves the title test and the `.phase` check.
bool is_row_text(std::string_view w) { return w.find_first_not_of("01234-~") == std::string_view::npos; }

void Reader::declare(std::optional<Declared>& slot, const pla::Line& l, unsigned long limit,
                     const char* what) {
  const std::string& key = l.words[0];
  if (l.words.size() != 2) lex_.fail(l.line, key + " needs one number");
  const std::string& word = l.words[1];
  unsigned long value = 0;
  // The number must take up the whole word, so "12x", a sign or surrounding spaces fail.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size())
    lex_.fail(l.line, key + " needs a number, not \"" + pla::escaped(word) + "\"");
  // A limit of 0 means no bound and also allows the value 0, as `.p 0` needs.
  if (value == 0 && limit != 0) lex_.fail(l.line, key + " must be at least 1");
  if (limit != 0 && value > limit)
    lex_.fail(l.line, key + " " + word + " is more than the " + std::to_string(limit) + " " + what +
                          " a PLA may have");
  // A keyword may be repeated only with the same value, and the first line is the one remembered.
  if (slot && slot->value != value)
    lex_.fail(l.line, key + " " + std::to_string(value) + " disagrees with " + key + " " +
                          std::to_string(slot->value) + " on line " + std::to_string(slot->line));
  if (!slot) slot = Declared{value, l.line};
}

void Reader::keyword(const pla::Line& l) {
  const std::string& key = l.words[0];
  if (key == ".i" || key == ".o") {
    const bool in = key == ".i";
    declare(in ? inputs_ : outputs_, l, in ? kMaxPlaInputs : kMaxPlaOutputs, in ? "inputs" : "outputs");
    // `!rows_` makes the row width and the Shape be set only once, by the first moment both counts
    // are known.
    if (inputs_ && outputs_ && !rows_) {
      // The bounds are checked: every later row has this width.
      lex_.set_row_width(static_cast<unsigned>(inputs_->value), static_cast<unsigned>(outputs_->value));
      const Shape shape(static_cast<unsigned>(inputs_->value), static_cast<unsigned>(outputs_->value));
      rows_ = Rows{CubeSet(shape), CubeSet(shape), CubeSet(shape), {}, {}, 0};
    }
  } else if (key == ".p") {
    declare(rows_declared_, l, 0, "rows");
  } else if (key == ".ilb" || key == ".ob") {
    const bool in = key == ".ilb";
    for (std::size_t i = 1; i < l.words.size(); ++i) {
      // Names with bytes below 0x20 or DEL are rejected.
      for (const char c : l.words[i])
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          lex_.fail(l.line, key + " name " + std::to_string(i) +
                                " holds a control character: " + pla::escaped(l.words[i]));
    }
    (in ? pla_.input_names : pla_.output_names).assign(l.words.begin() + 1, l.words.end());
    (in ? ilb_line_ : ob_line_) = l.line;
    (in ? ilb_ : ob_) = true;
  } else if (key == ".type") {
    static const char* const types[] = {"f", "r", "fd", "fr", "dr", "fdr"};
    bool known = false;
    // Accepts exactly one argument, equal to one of the six types.
    for (const char* t : types) known = known || (l.words.size() == 2 && l.words[1] == t);
    if (!known) lex_.fail(l.line, ".type must be f, r, fd, fr, dr or fdr");
    // Earlier rows were already sorted into sets by the old type, so the type cannot change once
    // rows exist.
    if (rows_ && rows_->count > 0) lex_.fail(l.line, ".type after the first row");
    pla_.type = l.words[1];
    type_line_ = l.line;
  } else if (key == ".phase") {
    // Only the characters 0 and 1 are allowed. The length is checked against `.o` once the input
    // ends.
    if (l.words.size() != 2 || !is_row_text(l.words[1]) ||
        l.words[1].find_first_not_of("01") != std::string::npos)
      lex_.fail(l.line, ".phase needs one 0 or 1 per output");
    pla_.phase = l.words[1];
    phase_line_ = l.line;
  } else if (key == ".mv" || key == ".kiss" || key == ".symbolic" || key == ".symbolic-output" ||
             key == ".label" || key == ".pair") {
    lex_.fail(l.line, key + ": multiple-valued PLAs are not supported");
  } else {
    lex_.fail(l.line, "unsupported keyword " + pla::escaped(key));
  }
}

void Reader::row(const pla::Line& l) {
  Rows& rows = *rows_;
  const Shape& s = rows.f.shape();
  ++rows.count;
  // The type at the time of the row decides which of the ON, DC and OFF sets it adds to.
  const bool has_f = pla_.type.find('f') != std::string::npos;
  const bool has_d = pla_.type.find('d') != std::string::npos;
  const bool has_r = pla_.type.find('r') != std::string::npos;
  std::vector<Word> cube(s.words, 0);
  bool empty = false;
  for (unsigned j = 0; j < s.inputs; ++j) {
    model::Value v = model::Value::none;
    switch (l.row[j]) {
      case '0':
        v = model::Value::zero;
        break;
      case '1':
      case '4':
        v = model::Value::one;
        break;
      case '-':
      case '2':
        v = model::Value::free;
        break;
      case '~':
      case '3':
        // Such a row holds no minterm, but its outputs are still checked before it is dropped.
        empty = true;  // an input of no value: the row holds no minterm
        break;
      default:
        lex_.fail(l.line, "input " + std::to_string(j + 1) + " is '" + pla::escaped(l.row.substr(j, 1)) +
                              "', not 0, 1 or -");
    }
    model::set_input(cube.data(), j, v);
  }
  // One cube per set the row adds to, with the outputs of that set.
  std::vector<Word> on = cube, dc = cube, off = cube;
  bool any_on = false, any_dc = false, any_off = false;
  for (unsigned k = 0; k < s.outputs; ++k) {
    // 1 or 4 adds the output to ON when the type has f, - or 2 to DC when it has d, and 0 to OFF
    // when it has r. For type fd, the row "10 1-0" gives an ON cube with output 1, a DC cube with
    // output 2, and nothing for the 0.
    switch (l.row[s.inputs + k]) {
      case '1':
      case '4':
        if (has_f) model::set_output(s, on.data(), k, any_on = true);
        break;
      case '-':
      case '2':
        if (has_d) model::set_output(s, dc.data(), k, any_dc = true);
        break;
      case '0':
        if (has_r) model::set_output(s, off.data(), k, any_off = true);
        break;
      case '~':
      case '3':
        break;
      default:
        lex_.fail(l.line, "output " + std::to_string(k + 1) + " is '" +
                              pla::escaped(l.row.substr(s.inputs + k, 1)) + "', not 0, 1, - or ~");
    }
  }
  // Empty rows still count in `rows.count`.
  if (empty) return;
  if (any_on) {
    rows.f.add(on.data());
    rows.f_lines.push_back(l.line);
  }
  if (any_dc) rows.d.add(dc.data());
  if (any_off) {
    rows.r.add(off.data());
    rows.r_lines.push_back(l.line);
  }
}

// `names` made one per item: a wrong count is a warning, missing names are
// filled in as the command line names them.
void Reader::names(std::vector<std::string>& list, std::size_t count, std::size_t line, const char* keyword,
                   const char* what, char prefix, bool reversed) {
  // The second character of the keyword tells `.ilb` from `.ob` for the message.
  if (list.size() != count)
    warn(line, std::string(keyword) + " names " + std::to_string(list.size()) + " " + what + ", " +
                   (keyword[1] == 'i' ? ".i" : ".o") + " says " + std::to_string(count));
  if (list.size() > count) list.resize(count);
  while (list.size() < count)
    list.push_back(prefix + std::to_string(reversed ? count - 1 - list.size() : list.size()));
}

// Keeps the outputs of `f` where `mask` is set; cubes left with none are dropped.
CubeSet restrict_outputs(const CubeSet& f, const std::vector<Word>& mask) {
  const Shape& s = f.shape();
  CubeSet out(s);
  for (std::size_t i = 0; i < f.size(); ++i) {
    bool any = false;
    // Only the output words are tested against the mask. A cube left with no output is skipped.
    for (unsigned w = s.input_words; w < s.words; ++w) any = any || (f[i][w] & mask[w]) != 0;
    if (!any) continue;
    Word* c = out.add();
    // Input words are copied as they are, and output words are masked.
    for (unsigned w = 0; w < s.words; ++w) c[w] = w < s.input_words ? f[i][w] : f[i][w] & mask[w];
  }
  return out;
}

CubeSet united(const CubeSet& a, const CubeSet& b) {
  // Concatenates without removing duplicates or contained cubes.
  CubeSet out = a;
  out.append(b);
  return out;
}

// The complement of `f`, or an error on `line` once it grows past
// kMaxPlaComplementCubes: `what` names the set.
CubeSet Reader::complement(const CubeSet& f, std::size_t line, const std::string& what) {
  CubeSet out(f.shape());
  // `model::complement` reports false when the result would pass the cap, and that becomes the
  // error.
  if (!model::complement(f, kMaxPlaComplementCubes, out)) too_large(line, what);
  return out;
}

// a # b: each cube of `a` less `b`, found by the complement of `b` cofactored
// by the cube, and bounded as `complement` is.
CubeSet Reader::sharp(const CubeSet& a, const CubeSet& b, std::size_t line, const std::string& what) {
  const Shape& s = a.shape();
  CubeSet out(s);
  std::vector<Word> piece(s.words);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The complement of b cofactored by a[i], intersected with a[i], is the part of a[i] outside
    // b.
    const CubeSet rest = complement(model::cofactor(b, a[i]), line, what);
    for (std::size_t r = 0; r < rest.size(); ++r) {
      model::intersect(s, rest[r], a[i], piece.data());
      if (!model::is_empty(s, piece.data())) out.add(piece.data());
    }
    // The cap is checked after each cube of a, so growth stops early.
    if (out.size() > kMaxPlaComplementCubes) too_large(line, what);
  }
  model::remove_contained(out);
  return out;
}

void Reader::build() {
  Rows& rows = *rows_;
  const Shape s = rows.f.shape();
  const bool has_f = pla_.type.find('f') != std::string::npos;
  const bool has_r = pla_.type.find('r') != std::string::npos;
  CubeSet on = std::move(rows.f), dc = std::move(rows.d), off = std::move(rows.r);
  // ON and OFF can only clash when the type lists both.
  if (has_r && has_f) {
    // ON and OFF must not share a minterm.
    for (std::size_t i = 0; i < on.size(); ++i) {
      for (std::size_t j = 0; j < off.size(); ++j) {
        if (!model::intersects(s, on[i], off[j])) continue;
        unsigned k = 0;
        while (!(model::output(s, on[i], k) && model::output(s, off[j], k))) ++k;
        // Reading stops at the first overlap, reported on the ON row's line.
        lex_.fail(rows.f_lines[i], "output " + std::to_string(k + 1) +
                                       " of this row is ON where the row on line " +
                                       std::to_string(rows.r_lines[j]) + " makes it OFF");
      }
    }
  }
  if (has_r) {
    if (!has_f) {
      // Types r and dr: ON is what neither OFF nor DC holds.
      on = complement(united(dc, off), type_line_, "the ON-set of .type " + pla_.type);
    } else {
      // The rest is a don't care.
      dc.append(complement(united(united(on, dc), off), type_line_, "the don't cares of .type " + pla_.type));
    }
  }
  if (pla_.phase.find('0') != std::string::npos) {
    // Phase 0: the output's complement is minimised, so its ON and OFF sets trade places.
    if (!has_r) off = complement(united(on, dc), phase_line_, "the OFF-set .phase 0 asks for");
    std::vector<Word> keep(s.words, 0), flip(s.words, 0);
    for (unsigned k = 0; k < s.outputs; ++k) {
      std::vector<Word>& mask = pla_.phase[k] == '0' ? flip : keep;
      // Outputs take 64 bits per word after the input words. For example, output 70 is bit 6 of
      // word `input_words` + 1.
      mask[s.input_words + k / 64] |= Word{1} << (k % 64);
    }
    // The new ON keeps ON for outputs of phase 1 and takes OFF for outputs of phase 0. DC stays as
    // it is.
    CubeSet new_on = united(restrict_outputs(on, keep), restrict_outputs(off, flip));
    // Where ON and DC overlap, the minterm stays a don't care.
    CubeSet new_off = united(restrict_outputs(off, keep), sharp(restrict_outputs(on, flip), dc, phase_line_,
                                                                "the OFF-set .phase 0 asks for"));
    on = std::move(new_on);
    off = std::move(new_off);
  }
  pla_.on = pla_cover(std::move(on));
  pla_.dc = pla_cover(std::move(dc));
  pla_.off = pla_cover(std::move(off));
}

Pla Reader::read() {
  pla::Line l;
  while (lex_.next(l)) {
    if (l.kind == pla::Line::Kind::keyword) {
      // `.e` or `.end` stops reading, and whatever follows is ignored.
      if (l.words[0] == ".e" || l.words[0] == ".end") break;
      keyword(l);
    } else if (l.kind == pla::Line::Kind::row) {
      row(l);
    } else if (!inputs_ && !outputs_ && l.words.size() == 1 &&
               l.words[0].find_first_not_of("01-~") != std::string::npos) {
      // Some older PLAs open with a title: one word before everything else that is no plain row.
    } else {
      // Any other line is reported as a row, naming `.i` if it is missing and otherwise `.o`.
      lex_.fail(l.line, !inputs_ ? "a row before .i" : "a row before .o");
    }
  }
  // Missing keywords are reported at the last line read.
  const std::size_t end = lex_.line();
  if (!inputs_) lex_.fail(end, ".i is missing");
  if (!outputs_) lex_.fail(end, ".o is missing");
  pla_.inputs = static_cast<unsigned>(inputs_->value);
  pla_.outputs = static_cast<unsigned>(outputs_->value);
  // The phase length can be checked only now, because `.o` may follow `.phase`.
  if (!pla_.phase.empty() && pla_.phase.size() != pla_.outputs)
    lex_.fail(phase_line_, ".phase has " + std::to_string(pla_.phase.size()) + " characters, .o says " +
                               std::to_string(pla_.outputs));
  if (ilb_) names(pla_.input_names, pla_.inputs, ilb_line_, ".ilb", "inputs", 'x', true);
  if (ob_) names(pla_.output_names, pla_.outputs, ob_line_, ".ob", "outputs", 'f', false);
  // A `.p` that disagrees with the rows read is only a warning.
  if (rows_declared_ && rows_declared_->value != rows_->count)
    warn(rows_declared_->line, ".p says " + std::to_string(rows_declared_->value) + " rows, the PLA has " +
                                   std::to_string(rows_->count));
  build();
  return std::move(pla_);
}

}  // namespace

Pla read_pla(std::istream& in, const std::string& name) {
  // A stream with no buffer cannot be read at all.
  if (!in.rdbuf()) throw Error(MessageId::nothing_to_read, {name});
  Reader reader(*in.rdbuf(), name);
  return reader.read();
}

Pla read_pla(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // `errno` is read right after a failed open. An open that succeeds may still name a directory,
  // which is reported as EISDIR.
  const int error = !in ? errno : std::filesystem::is_directory(path) ? EISDIR : 0;
  if (error != 0) {
    throw Error(MessageId::pla_unopened, {path, std::strerror(error)});
  }
  return read_pla(in, path);
}

}  // namespace brevot
