// \brief Text taken from input (file names, `.ilb` and `.ob` names, the
// PLA reader's quotes of a line) made safe to show: on a terminal, in
// messages, in JSON and in SVG; and cubes written as products of names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "brevot/cube.hpp"

namespace brevot::cli {

/// `s` with every control character (C0, DEL and C1) and every byte that is
/// not part of well-formed UTF-8 written as `\xHH`; the rest, valid UTF-8,
/// unchanged. The result is well-formed UTF-8 without control characters.
std::string printable(std::string_view s);

/// `s` as a JSON string literal, quotes included: control characters
/// escaped, bytes that are not well-formed UTF-8 replaced by U+FFFD.
std::string json_string(std::string_view s);

/// `printable(s)` with the characters XML gives a meaning escaped: fit
/// for the text and attribute values of an XML document.
std::string xml_text(std::string_view s);

/// The product term of `cube` as the sop format writes it: the names of
/// its fixed inputs joined by `*`, `'` after a complemented one, "1" for the
/// cube of all X. `names` holds one name per input in PLA input order (input
/// j is variable n - 1 - j).
std::string product_term(const Cube& cube, const std::vector<std::string>& names);

}  // namespace brevot::cli
