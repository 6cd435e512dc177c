// \brief Splitting a PLA into keyword lines and rows (see pla_lexer.hpp).
#include "io/pla_lexer.hpp"

#include <cstdio>

#include "brevot/error.hpp"
#include "brevot/pla.hpp"

namespace brevot::pla {

namespace {

// '\n' is not blank here: it ends a line for `next`, `read_words` and `read_row`.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == '|'; }

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes below 0x20 and DEL become four characters, e.g. a tab becomes "\x09"; bytes from 0x80
    // up pass through unchanged.
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

Lexer::Lexer(std::streambuf& in, std::string name) : in_(in), name_(std::move(name)) {
  // A UTF-8 byte order mark is no part of the PLA.
  const std::string bom = "\xEF\xBB\xBF";
  // Each byte is peeked before it is taken; on the first mismatch the bytes taken so far stay in
  // `pending_`, so `get` hands them out first, and only a full mark is cleared and dropped.
  for (std::size_t i = 0; i < bom.size(); ++i) {
    const int c = in_.sgetc();
    if (c == std::streambuf::traits_type::eof() || static_cast<char>(c) != bom[i]) return;
    pending_ += static_cast<char>(in_.sbumpc());
  }
  pending_.clear();
}

int Lexer::get() {
  if (!pending_.empty()) {
    // The cast keeps bytes from 0x80 up positive, so none can be taken for kEnd.
    const int c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c;
  }
  const int c = in_.sbumpc();
  return c == std::streambuf::traits_type::eof() ? kEnd : static_cast<unsigned char>(c);
}

void Lexer::fail(std::size_t line, const std::string& what) const {
  throw Error(MessageId::malformed_pla, {name_, std::to_string(line), what});
}

void Lexer::set_row_width(unsigned inputs, unsigned outputs) {
  rows_ = true;
  inputs_ = inputs;
  outputs_ = outputs;
}

void Lexer::skip_line() {
  for (int c = get(); c != kEnd && c != '\n'; c = get()) {
    if (c == 0) fail(line_, "a NUL byte: this is not a text file");
  }
}

bool Lexer::next(Line& out) {
  for (;;) {
    int c = get();
    if (c == kEnd) return false;
    // Blank and comment lines are counted too, so line numbers match the file.
    ++line_;
    while (is_blank(c)) c = get();
    if (c == kEnd) return false;
    if (c == '\n') continue;
    if (c == '#') {
      skip_line();
      continue;
    }
    if (c == 0) fail(line_, "a NUL byte: this is not a text file");
    out.line = line_;
    out.words.clear();
    out.row.clear();
    // Before `set_row_width`, any line not starting with '.' is split into words; after it, such
    // lines are rows.
    if (c == '.' || !rows_) {
      out.kind = c == '.' ? Line::Kind::keyword : Line::Kind::words;
      read_words(c, out);
    } else {
      out.kind = Line::Kind::row;
      read_row(c, out);
    }
    return true;
  }
}

void Lexer::read_words(int c, Line& out) {
  std::size_t length = 0;
  std::string word;
  bool comment = false;
  for (; c != kEnd && c != '\n'; c = get()) {
    if (c == 0) fail(line_, "a NUL byte: this is not a text file");
    // The length counts every byte of the line, comment bytes too, so a long trailing comment on a
    // keyword line fails as well.
    if (++length > kMaxPlaKeywordLine)
      fail(line_, "the line is longer than " + std::to_string(kMaxPlaKeywordLine) + " bytes");
    if (comment) continue;
    if (c == '#') {
      comment = true;
    } else if (is_blank(c)) {
      if (!word.empty()) out.words.push_back(std::move(word));
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  if (!word.empty()) out.words.push_back(std::move(word));
}

void Lexer::read_row(int c, Line& out) {
  const std::size_t width = std::size_t{inputs_} + outputs_;
  const std::size_t start = line_;
  // The start line's characters and words, for messages about a row that
  // has all its characters there.
  std::size_t start_chars = 0, words = 0, first_word = 0, second_word = 0;
  bool in_word = false, on_start = true;
  std::size_t total = 0;  // characters of the row, past `width` too
  auto row_message = [&](bool at_end) {
    const std::string says = ", .i and .o say " + std::to_string(width);
    if (!on_start) {
      return "the row from line " + std::to_string(start) + " to line " + std::to_string(line_) + " has " +
             std::to_string(total) + " characters" + says +
             (at_end ? "" : " (a row may go on over lines, but ends with one)");
    }
    // With .i 4 and .o 2, a start line "011 10" names the input part as having 3 characters rather
    // than giving only the total.
    if (words == 2 && first_word != inputs_)
      return "the input part has " + std::to_string(first_word) + " characters, .i says " +
             std::to_string(inputs_);
    if (words == 2 && second_word != outputs_)
      return "the output part has " + std::to_string(second_word) + " characters, .o says " +
             std::to_string(outputs_);
    return "the row has " + std::to_string(start_chars) + " characters" + says;
  };
  for (;;) {
    // A comment ends the row's line just as a newline does.
    if (c == '#') {
      skip_line();
      c = '\n';
    }
    if (c == kEnd || c == '\n') {
      // With .i 4 and .o 2, "0110 11" ends on its own line; a seventh character fails at once.
      if (total > width) fail(start, row_message(false));
      if (total == width) return;
      // The row goes on over the next line, which must hold more of it.
      if (c == kEnd) fail(start, row_message(true) + " at the end of the file");
      for (;;) {
        c = get();
        if (c == kEnd) fail(start, row_message(true) + " at the end of the file");
        ++line_;
        while (is_blank(c)) c = get();
        if (c == '#') {
          skip_line();
          continue;
        }
        if (c == '\n') continue;
        if (c == kEnd) fail(start, row_message(true) + " at the end of the file");
        if (c == '.') fail(start, row_message(true) + " before the keyword on line " + std::to_string(line_));
        // From here the messages give the total over all the lines, not the start line's words.
        on_start = false;
        break;
      }
      continue;
    }
    if (c == 0) fail(line_, "a NUL byte: this is not a text file");
    if (is_blank(c)) {
      in_word = false;
    } else {
      // Words are counted only on the start line, for the messages about the input and output
      // parts.
      if (on_start) {
        ++start_chars;
        if (!in_word) ++words;
        in_word = true;
        if (words == 1) ++first_word;
        if (words == 2) ++second_word;
      }
      // Characters past the width are counted but never stored, so memory stays within one row.
      if (total < width) out.row += static_cast<char>(c);
      ++total;
    }
    c = get();
  }
}

}  // namespace brevot::pla
