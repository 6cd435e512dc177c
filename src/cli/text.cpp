/*
 * Escapes text for display, JSON and XML by walking it one UTF-8 sequence at a time with sequence,
 * which yields a length and a code point, or 0 for malformed bytes. printable writes malformed
 * bytes and control characters as \xHH. xml_text escapes XML's special characters in printable's
 * output. json_string replaces malformed bytes with U+FFFD instead of escaping them. product_term
 * spells a cube through the given names.
 */
#include "cli/text.hpp"

#include <cstdint>
#include <cstdio>

namespace brevot::cli {

namespace {

// The length of the well-formed UTF-8 sequence at s[i] (1 to 4), and its
// code point; 0 when the bytes there are not one.
std::size_t sequence(std::string_view s, std::size_t i, std::uint32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) {
    code = b;
    return 1;
  }
  std::size_t length = 0;
  std::uint32_t min = 0;
  // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms,
  // and 0xF4 is the last lead byte that can stay within U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1Fu;
    min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0Fu;
    min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of s counts as malformed, and nothing past the end is read.
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // For E2 82 AC: code starts at 0x2, becomes (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C
    // = 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool control(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

void hex_byte(std::string& out, unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(b));
  out += buf;
}

}  // namespace

std::string printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t code = 0;
    const std::size_t length = sequence(s, i, code);
    // Non-characters U+FFFE and U+FFFF are kept out too: XML refuses them.
    if (length == 0 || control(code) || code == 0xFFFE || code == 0xFFFF) {
      // A malformed byte is escaped alone and scanning resumes at the next byte, so a broken
      // sequence cannot swallow valid characters after it. A control sequence such as C2 85 is
      // escaped byte by byte as \xc2\x85.
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t k = 0; k < bytes; ++k) hex_byte(out, static_cast<unsigned char>(s[i + k]));
      i += bytes;
    } else {
      out.append(s.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t code = 0;
    const std::size_t length = sequence(s, i, code);
    if (length == 0) {
      // Only one bad byte is replaced per step, so two stray bytes give two replacement
      // characters.
      out += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      ++i;
      continue;
    }
    if (code == '"') {
      out += "\\\"";
    } else if (code == '\\') {
      out += "\\\\";
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (control(code)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code));
      out += buf;
    } else {
      out.append(s.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

std::string xml_text(std::string_view s) {
  std::string out;
  // Escaping printable's output means control characters and malformed bytes are already gone, and
  // the \xHH escapes it adds contain none of & < > ".
  for (const char c : printable(s)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string product_term(const Cube& cube, const std::vector<std::string>& names) {
  std::string s;
  for (unsigned j = 0; j < cube.width(); ++j) {
    // Positions are read from the top down, so names[j] pairs with position width - 1 - j. With
    // width 3 and names a, b, c, the values at(2) = '1', at(1) = '0' and at(0) = 'X' give "a*b'".
    const char c = cube.at(cube.width() - 1 - j);
    if (c == 'X') continue;
    if (!s.empty()) s += '*';
    s += names[j];
    if (c == '0') s += '\'';
  }
  // A cube whose every position is X gives an empty product, written as the constant 1.
  return s.empty() ? "1" : s;
}

}  // namespace brevot::cli
