// Fuzz target: a problem file through the reader, then the heuristics on
// what it read, as the dialogue does it (ON pass, copy of the ON array, DC
// pass, heuristic).
//
// Input: byte 0 picks the heuristic (value mod 9: 0 to 7 one of them, 8 all
// eight); the rest is the problem file. Ends through `brevot::Error` (malformed
// files, the reader's limits) are expected outcomes: a handler turns them
// into an exception. Anything else that goes wrong stops the run: a
// sanitizer report, a fatal end with an unexpected message, an array or a
// cover that breaks its invariants, a cover that differs from the reference
// implementation (small problems), or bytes still held after the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "algorithms/registry.hpp"
#include "brevot/error.hpp"
#include "io/readf.hpp"
#include "model/block.hpp"
#include "reference/cover_check.hpp"
#include "reference/reference.hpp"
#include "runtime/memory.hpp"

namespace {

using brevot::Block;

// Heuristics run only on arrays up to this many terms, so that one input
// stays fast; the reference runs up to the smaller bound.
constexpr std::uint32_t kMaxTermsForHeuristics = 4096;
constexpr std::uint32_t kMaxTermsForReference = 256;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "problem_fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

std::string term_key(const Block& a, std::size_t i) {
  return std::string(reinterpret_cast<const char*>(a.term(i)), a.nspm());
}

// A minterm array as the reader returns it: header, terms distinct, no bit
// above variable n - 1.
void check_minterm_array(const Block& a, unsigned n) {
  check(a.n() == n && n >= 1, "array: n");
  check(a.nspm() == brevot::nspm_for(n), "array: nspm");
  check(a.size() >= 4 + std::size_t{a.count()} * a.nspm(), "array: block shorter than its count");
  std::unordered_set<std::string> terms;
  const unsigned top_bits = n % 8;
  for (std::size_t i = 0; i < a.count(); ++i) {
    check(terms.insert(term_key(a, i)).second, "array: a term twice");
    if (top_bits != 0) check((a.term(i)[a.nspm() - 1] >> top_bits) == 0, "array: bit above n - 1");
  }
}

void run_heuristic(std::size_t k, const Block& ondc, const Block& on) {
  Block s = brevot::heuristic_table()[k].run(ondc, on);
  const std::string fault = brevot::reference::cover_fault(s, ondc, on);
  if (!fault.empty()) fail(("cover: " + fault).c_str());
  if (ondc.count() <= kMaxTermsForReference) {
    const Block r = brevot::reference::kReferenceHeuristics[k](ondc, on);
    check(r.count() == s.count() && std::memcmp(r.data() + 4, s.data() + 4, s.size() - 4) == 0 &&
              r.size() == s.size(),
          "cover differs from the reference");
  }
}

void run_one(const std::uint8_t* data, std::size_t size) {
  const std::size_t heuristics = brevot::heuristic_table().size();
  const std::size_t pick = data[0] % (heuristics + 1);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  brevot::ProblemReader fp{in, "fuzz.dat"};
  try {
    brevot::Minterms m = brevot::read_minterms(fp);
    const unsigned n = m.n;
    if (m.all_x == brevot::Minterms::AllX::in_on) {
      check(n >= 1 && m.on.size() == 0 && m.ondc.size() == 0, "all-X in ON: arrays left");
      return;
    }
    const Block& b = m.on;
    check_minterm_array(b, n);
    const std::size_t used = 4 + std::size_t{b.count()} * b.nspm();
    if (m.all_x == brevot::Minterms::AllX::in_dc) {
      check(m.ondc.size() == 0, "all-X in DC: ON+DC array left");
      return;
    }
    const Block& a = m.ondc;
    check_minterm_array(a, n);
    check(a.count() >= b.count() && std::memcmp(a.data() + 4, b.data() + 4, used - 4) == 0,
          "DC pass: the ON minterms are not the array's first terms");
    if (a.count() > kMaxTermsForHeuristics) return;
    if (pick < heuristics) {
      run_heuristic(pick, a, b);
    } else {
      for (std::size_t k = 0; k < heuristics; ++k) run_heuristic(k, a, b);
    }
  } catch (const brevot::Error& end) {
    // Only the reader may end a run here, and its messages all end so.
    check(std::string_view(end.lines()).ends_with("\nProgram terminated.\n"), "unexpected fatal end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t held = brevot::held_bytes();
  run_one(data, size);
  check(brevot::held_bytes() == held, "bytes still held after the input");
  return 0;
}
