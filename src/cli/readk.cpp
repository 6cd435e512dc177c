#include "cli/readk.hpp"

#include <algorithm>
#include <cctype>

#include "runtime/fatal.hpp"
#include "runtime/memory.hpp"
#include "io/result_file.hpp"

namespace brevot {

namespace {
constexpr std::string_view kReadkCube = "Out of memory -- READK, *cube \nProgram terminated - 1\n";
constexpr std::string_view kOpenFailed = "Error opening file, in.dat.\nProgram terminated\n";
constexpr long long kMaxCubes = 65535;  // cube counts are 16-bit

bool is_blank(int c) { return c != EOF && std::isspace(c) != 0; }

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
}  // namespace

int Keyboard::skip_blanks() {
  int c = get();
  while (is_blank(c)) c = get();
  return c;
}

Input Keyboard::number(long long& value) {
  before_read();
  int c = skip_blanks();
  if (c == EOF) return Input::end;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = get();
  }
  if (c == EOF || std::isdigit(c) == 0) {
    if (c != EOF) unget(c);
    return Input::invalid;
  }
  long long v = 0;
  while (c != EOF && std::isdigit(c) != 0) {
    v = std::min(v * 10 + (c - '0'), kSaturation);
    c = get();
  }
  if (c != EOF) unget(c);
  value = negative ? -v : v;
  return Input::ok;
}

Input Keyboard::word(std::string& text) {
  before_read();
  int c = skip_blanks();
  if (c == EOF) return Input::end;
  text.clear();
  while (c != EOF && !is_blank(c)) {
    text.push_back(static_cast<char>(c));
    c = get();
  }
  if (c != EOF) unget(c);
  return Input::ok;
}

Input Keyboard::line(std::string& text) {
  before_read();
  text.clear();
  int c = get();
  if (c == EOF) return Input::end;
  while (c != EOF && c != '\n') {
    text.push_back(static_cast<char>(c));
    c = get();
  }
  if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
  return Input::ok;
}

bool Keyboard::discard_line() {
  before_read();
  int c = get();
  while (c != EOF && c != '\n') c = get();
  return c == '\n';
}

Input Keyboard::next_nonblank(char& c) {
  before_read();
  const int got = skip_blanks();
  if (got == EOF) return Input::end;
  c = static_cast<char>(got);
  return Input::ok;
}

bool readk(Keyboard& kb, int ondc, unsigned n) {
  TextFile file;
  if (!file.open("in.dat", ondc == 0 ? "w+" : "a")) raise_error(Error::Kind::file, kOpenFailed);
  if (ondc == 0) file.put(std::to_string(n) + "\n");

  long long p = 0;
  for (;;) {
    say("Enter number of cubes -> ");
    const Input got = kb.number(p);
    if (got == Input::end) return false;
    if (got == Input::ok && p >= 0 && p <= kMaxCubes) break;
    kb.discard_line();
    kb.beep();
  }
  file.put(std::to_string(p) + "\n");

  alloc_point(kReadkCube);
  std::string cube;
  for (long long i = 1; i <= p;) {
    say("Enter cube number " + std::to_string(i) + " -> ");
    if (kb.word(cube) == Input::end) return false;
    if (cube.size() != n) {
      kb.beep();
      say("Invalid number of variables !\n");
      continue;
    }
    if (!std::all_of(cube.begin(), cube.end(),
                     [](char c) { return c == '0' || c == '1' || c == 'x' || c == 'X'; })) {
      kb.beep();
      say("Invalid character(s) in input !\n");
      continue;
    }
    file.put(cube);
    file.put('\n');
    ++i;
  }
  file.close();
  return true;
}

}  // namespace brevot
