#include "algorithms/registry.hpp"

#include <cctype>
#include <string>

#include "algorithms/cuvant.hpp"

namespace brevot {

namespace {
constexpr std::array<HeuristicEntry, 8> kTable{{
    {Algorithm::a, "A", "CUVANT_A", cuvant_a},
    {Algorithm::b, "B", "CUVANT_B", cuvant_b},
    {Algorithm::c, "C", "CUVANT_C", cuvant_c},
    {Algorithm::d, "D", "CUVANT_D", cuvant_d},
    {Algorithm::e, "E", "CUVANT_E", cuvant_e},
    {Algorithm::f, "F", "CUVANT_F", cuvant_f},
    {Algorithm::g, "G", "CUVANT_G", cuvant_g},
    {Algorithm::h, "H", "CUVANT_H", cuvant_h},
}};

constexpr std::array<Algorithm, 8> kHeuristicsInOrder{Algorithm::a, Algorithm::b, Algorithm::c, Algorithm::d,
                                                      Algorithm::e, Algorithm::f, Algorithm::g, Algorithm::h};
}  // namespace

const std::array<HeuristicEntry, 8>& heuristic_table() { return kTable; }

const HeuristicEntry& heuristic_entry(Algorithm algorithm) {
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
    default:
      return heuristic_entry(algorithm).letter;
  }
}

std::optional<Algorithm> parse_algorithm(std::string_view text) {
  std::string lower;
  for (const char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "all") return Algorithm::all;
  if (lower == "best") return Algorithm::best;
  if (lower == "exact") return Algorithm::exact;
  if (lower.size() == 1) {
    if (lower[0] >= 'a' && lower[0] <= 'h')
      return kHeuristicsInOrder[static_cast<std::size_t>(lower[0] - 'a')];
    if (lower[0] >= '1' && lower[0] <= '8')
      return kHeuristicsInOrder[static_cast<std::size_t>(lower[0] - '1')];
  }
  return std::nullopt;
}

}  // namespace brevot
