/*
 * Keeps the heuristics in one table ordered by their Algorithm values, so a value indexes its own
 * entry, and a compile-time check holds that order. Names map both ways: `name` gives the three
 * modes their words and a heuristic its letter, and `parse_algorithm` takes a mode word, a letter
 * or a menu number, ignoring case.
 */
#include "algorithms/registry.hpp"

#include <array>
#include <cctype>
#include <string>

#include "algorithms/cuvant.hpp"

namespace brevot {

namespace {
constexpr std::array kTable{
    HeuristicEntry{Algorithm::a, "A", "CUVANT_A", cuvant_a},
    HeuristicEntry{Algorithm::b, "B", "CUVANT_B", cuvant_b},
    HeuristicEntry{Algorithm::c, "C", "CUVANT_C", cuvant_c},
    HeuristicEntry{Algorithm::d, "D", "CUVANT_D", cuvant_d},
    HeuristicEntry{Algorithm::e, "E", "CUVANT_E", cuvant_e},
    HeuristicEntry{Algorithm::f, "F", "CUVANT_F", cuvant_f},
    HeuristicEntry{Algorithm::g, "G", "CUVANT_G", cuvant_g},
    HeuristicEntry{Algorithm::h, "H", "CUVANT_H", cuvant_h},
};

// `heuristic_entry` finds an entry by its value.
constexpr bool in_value_order() {
  for (std::size_t k = 0; k < kTable.size(); ++k) {
    if (static_cast<std::size_t>(kTable[k].algorithm) != k) return false;
  }
  return true;
}
static_assert(in_value_order(), "kTable lists the heuristics in the order of their Algorithm values");

// Built at compile time from the table, so `heuristics()` lists exactly the table's algorithms in
// the same order.
constexpr std::array<Algorithm, kTable.size()> kHeuristicsInOrder = [] {
  std::array<Algorithm, kTable.size()> out{};
  for (std::size_t k = 0; k < kTable.size(); ++k) out[k] = kTable[k].algorithm;
  return out;
}();

std::string lower_case(std::string_view text) {
  std::string lower;
  // The cast to unsigned char keeps negative chars out of std::tolower, where they are undefined.
  for (const char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}
}  // namespace

std::span<const HeuristicEntry> heuristic_table() { return kTable; }

const HeuristicEntry& heuristic_entry(Algorithm algorithm) {
  // `at` checks the index and throws std::out_of_range for a value past the table's end.
  return kTable.at(static_cast<std::size_t>(algorithm));
}

std::span<const Algorithm> heuristics() { return kHeuristicsInOrder; }

std::string_view name(Algorithm algorithm) {
  switch (algorithm) {
    case Algorithm::all:
      return "all";
    case Algorithm::best:
      return "best";
    case Algorithm::exact:
      return "exact";
    // Any value other than the three modes goes through `heuristic_entry`, so one outside the
    // table throws there.
    default:
      return heuristic_entry(algorithm).letter;
  }
}

std::optional<Algorithm> parse_algorithm(std::string_view text) {
  const std::string lower = lower_case(text);
  if (lower == "all") return Algorithm::all;
  if (lower == "best") return Algorithm::best;
  if (lower == "exact") return Algorithm::exact;
  // A heuristic by its letter or its menu number.
  for (std::size_t k = 0; k < kTable.size(); ++k) {
    // Menu numbers start at 1, so "3" gives kTable[2], and "c" or "C" gives it too.
    if (lower == lower_case(kTable[k].letter) || lower == std::to_string(k + 1)) return kTable[k].algorithm;
  }
  return std::nullopt;
}

}  // namespace brevot
