// \brief Exact mode on a whole PLA: primes, the covering problem over pieces
// of the ON-set, and the integer program for rows then literals.
#include "improve/exact_rows.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "improve/covering.hpp"
#include "improve/row_primes.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::improve {

namespace {

using model::CubeSet;
using model::Shape;
using model::Word;

using model::detail::inputs_contain;
using model::detail::inputs_meet;
using model::detail::kLow;

/// Most primes, and most pieces of the ON-set, worked with.
constexpr std::size_t kMostPrimes = 60000;
constexpr std::size_t kMostPieces = std::size_t{1} << 18;

/// True when cover `a` is better than `b`: fewer rows, then fewer literals.
bool better(const CubeSet& a, const CubeSet& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a.literals() < b.literals();
}

/// Both deadlines at once: the caller's and a budget of this step's own.
struct TwoDeadlines {
  const runtime::Deadline& outer;
  runtime::Deadline inner;
  bool passed() const { return outer.passed() || inner.passed(); }
};

/// Greedy set of ON minterm/output pairs no two of which one implicant
/// covers. Points that a DC cube holds for the output are passed over, so
/// the pairs are ON whether a minterm both ON and DC counts as ON or as a
/// don't care. The work (cubes of the OFF-set looked at) is bounded, so the
/// result depends on the function alone unless the deadline comes first.
std::size_t independent_pairs(const FunctionSets& f, const CubeSet* off, const TwoDeadlines& d) {
  const Shape& s = f.on.shape();
  // Small ON cubes first: their minterms have the fewest neighbours.
  std::vector<std::size_t> order(f.on.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return model::literals(s, f.on[a]) > model::literals(s, f.on[b]);
  });
  constexpr std::size_t kMostCandidates = 1500;
  constexpr std::uint64_t kMostWork = std::uint64_t{1} << 25;
  CubeSet cand(s);
  std::vector<unsigned> cand_output;
  std::vector<Word> c(s.words);
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  auto next_random = [&] {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  };
  auto in_dc = [&](const Word* c) {
    for (std::size_t i = 0; i < f.dc.size(); ++i) {
      if (model::contains(s, f.dc[i], c)) return true;
    }
    return false;
  };
  for (int round = 0; round < 4 && cand.size() < kMostCandidates; ++round) {
    for (std::size_t i : order) {
      if (model::is_empty(s, f.on[i])) continue;
      for (unsigned k = 0; k < s.outputs && cand.size() < kMostCandidates; ++k) {
        if (!model::output(s, f.on[i], k)) continue;
        std::copy_n(f.on[i], s.words, c.begin());
        for (unsigned w = s.input_words; w < s.words; ++w) c[w] = 0;
        model::set_output(s, c.data(), k, true);
        for (unsigned w = 0; w < s.input_words; ++w) {
          const Word free = c[w] & (c[w] >> 1) & kLow;  // low bits of the free fields
          const Word pick = round == 0 ? 0 : round == 1 ? ~Word{0} : next_random();
          // A free field becomes 01 (input 0) or 10 (input 1).
          c[w] = (c[w] & ~(free | (free << 1))) | (free & ~pick) | ((free & pick) << 1);
        }
        if (!in_dc(c.data())) {
          cand.add(c.data());
          cand_output.push_back(k);
        }
      }
    }
  }
  // The OFF-set's cubes by output: a product term feeding outputs K meets
  // none of the lists of K in its inputs. Without the OFF-set, each output's
  // ON + DC must contain the term's inputs (a tautology test, dearer).
  std::vector<std::vector<std::size_t>> off_by_output(s.outputs);
  std::vector<CubeSet> allowed;
  if (off != nullptr) {
    for (std::size_t o = 0; o < off->size(); ++o) {
      for (unsigned k = 0; k < s.outputs; ++k) {
        if (model::output(s, (*off)[o], k)) off_by_output[k].push_back(o);
      }
    }
  } else {
    CubeSet ondc = f.on;
    ondc.append(f.dc);
    for (unsigned k = 0; k < s.outputs; ++k) allowed.push_back(model::output_function(ondc, k));
  }
  std::uint64_t work = 0;
  std::vector<Word> t(s.words);
  std::vector<Word> one;
  auto meets_off = [&](unsigned k) {
    if (off == nullptr) {
      const CubeSet& a = allowed[k];
      one.assign(a.shape().words, 0);
      std::copy_n(t.begin(), s.input_words, one.begin());
      model::set_output(a.shape(), one.data(), 0, true);
      work += 16 * a.size() + 1;
      return !model::covers(a, one.data(), d.outer);
    }
    std::size_t seen = 0;
    bool meets = false;
    for (std::size_t o : off_by_output[k]) {
      ++seen;
      if (inputs_meet(s, t.data(), (*off)[o])) {
        meets = true;
        break;
      }
    }
    work += seen + 1;
    return meets;
  };
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < cand.size() && work < kMostWork; ++i) {
    if ((i & 63) == 0 && d.passed()) break;
    const unsigned ki = cand_output[i];
    bool apart = true;
    for (std::size_t c : chosen) {
      for (unsigned w = 0; w < s.input_words; ++w) t[w] = cand[i][w] | cand[c][w];
      if (!meets_off(ki) && (cand_output[c] == ki || !meets_off(cand_output[c]))) {
        apart = false;
        break;
      }
    }
    if (apart) chosen.push_back(i);
  }
  return chosen.size();
}

/// The OFF-set: given, or the complement of ON + DC.
CubeSet off_of(const FunctionSets& f, const runtime::Deadline& d) {
  if (!f.off.empty()) return f.off;
  CubeSet ondc = f.on;
  ondc.append(f.dc);
  return model::complement(ondc, d);
}

/// Most cubes of a complement the bound alone works out: beyond, the OFF-set
/// would cost more than the bound is worth.
constexpr std::size_t kMostBoundOffCubes = 20000;

struct RowHash {
  std::size_t operator()(const std::vector<std::uint32_t>& v) const {
    std::uint64_t h = v.size();
    for (std::uint32_t x : v) h = (h ^ x) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

/// The rows of the covering problem: ON cubes, output by output, split until
/// no prime cuts a piece; a piece's row holds the primes containing it. Rows
/// with the same primes are kept once.
class RowBuilder {
 public:
  RowBuilder(const CubeSet& primes, const runtime::Deadline& d, std::size_t most_pieces)
      : s_(primes.shape()), primes_(primes), d_(d), most_pieces_(most_pieces), by_first_(primes.size()) {}

  /// The rows; `complete` says whether every piece was reached (else the
  /// rows are some of the problem's, found within the budget of pieces).
  std::vector<std::vector<std::uint32_t>> build(const CubeSet& on, bool& complete) {
    std::vector<std::vector<std::uint32_t>> by_output(s_.outputs);
    for (std::uint32_t p = 0; p < primes_.size(); ++p) {
      for (unsigned k = 0; k < s_.outputs; ++k) {
        if (model::output(s_, primes_[p], k)) by_output[k].push_back(p);
      }
    }
    std::vector<Word> q(s_.input_words);
    for (std::size_t i = 0; i < on.size(); ++i) {
      if (model::is_empty(s_, on[i])) continue;
      std::copy_n(on[i], s_.input_words, q.begin());
      for (unsigned k = 0; k < s_.outputs; ++k) {
        if (!model::output(s_, on[i], k)) continue;
        std::vector<std::uint32_t> cand;
        for (std::uint32_t p : by_output[k]) {
          if (inputs_meet(s_, primes_[p], q.data())) cand.push_back(p);
        }
        split(q, cand);
      }
    }
    complete = complete_;
    return std::move(rows_);
  }

 private:
  void split(std::vector<Word>& q, const std::vector<std::uint32_t>& cand) {
    if (pieces_ >= most_pieces_) {
      complete_ = false;
      return;
    }
    ++pieces_;
    if ((pieces_ & 255) == 0) d_.check();
    std::vector<std::uint32_t> full, partial;
    for (std::uint32_t p : cand) (inputs_contain(s_, primes_[p], q.data()) ? full : partial).push_back(p);
    // Every row below holds `full`: when a row found already lies inside it,
    // they are all dominated by that row.
    if (holds_a_row(full)) return;
    if (partial.empty()) {
      if (full.empty()) return;  // no prime holds the piece: not a piece of ON + DC
      if (seen_.insert(full).second) {
        by_first_[full.front()].push_back(static_cast<std::uint32_t>(rows_.size()));
        rows_.push_back(std::move(full));
      }
      return;
    }
    // Split on the input that the most cutting primes fix where the piece is free.
    std::vector<unsigned> count(s_.inputs, 0);
    for (std::uint32_t p : partial) {
      for (unsigned w = 0; w < s_.input_words; ++w) {
        Word cut = q[w] & (q[w] >> 1) & ~(primes_[p][w] & (primes_[p][w] >> 1)) & kLow;
        while (cut) {
          ++count[w * 32 + static_cast<unsigned>(std::countr_zero(cut)) / 2];
          cut &= cut - 1;
        }
      }
    }
    const unsigned j = static_cast<unsigned>(std::max_element(count.begin(), count.end()) - count.begin());
    const unsigned w = j / 32, shift = 2 * (j % 32);
    const Word saved = q[w];
    for (Word value : {Word{1}, Word{2}}) {
      q[w] = (saved & ~(Word{3} << shift)) | (value << shift);
      std::vector<std::uint32_t> next = full;
      for (std::uint32_t p : partial) {
        if (inputs_meet(s_, primes_[p], q.data())) next.push_back(p);
      }
      std::sort(next.begin(), next.end());
      split(q, next);
    }
    q[w] = saved;
  }

  /// True when some row found so far lies inside `set` (ascending).
  bool holds_a_row(const std::vector<std::uint32_t>& set) const {
    for (std::uint32_t p : set) {
      for (std::uint32_t r : by_first_[p]) {
        if (std::includes(set.begin(), set.end(), rows_[r].begin(), rows_[r].end())) return true;
      }
    }
    return false;
  }

  const Shape& s_;
  const CubeSet& primes_;
  const runtime::Deadline& d_;
  std::size_t most_pieces_;
  std::size_t pieces_ = 0;
  bool complete_ = true;
  std::vector<std::vector<std::uint32_t>> by_first_;  // rows by their first prime
  std::vector<std::vector<std::uint32_t>> rows_;
  std::unordered_set<std::vector<std::uint32_t>, RowHash> seen_;
};

/// Drops outputs from cubes of `cover` where the other cubes already cover
/// that output's ON-set inside the cube (rows and literals stay).
void make_sparse(CubeSet& cover, const FunctionSets& f, const runtime::Deadline& d) {
  const Shape& s = cover.shape();
  const std::size_t n = cover.size(), on_cubes = f.on.size();
  // No deadline inside a test: an output is only dropped once it is proven covered.
  model::Containment test(s);
  std::vector<Word> piece(s.words);
  CubeSet near(s);
  for (std::size_t i = 0; i < n; ++i) {
    Word* c = cover[i];
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!model::output(s, c, k) || model::output_count(s, c) <= 1) continue;
      d.check();
      // Only the other cubes feeding k whose inputs meet c can cover a piece of c.
      near.clear();
      for (std::size_t j = 0; j < n; ++j)
        if (j != i && model::output(s, cover[j], k) && inputs_meet(s, cover[j], c)) near.add(cover[j]);
      bool covered = true;
      for (std::size_t o = 0; o < on_cubes && covered; ++o) {
        if (!model::output(s, f.on[o], k) || !inputs_meet(s, f.on[o], c)) continue;
        for (unsigned w = 0; w < s.input_words; ++w) piece[w] = f.on[o][w] & c[w];
        for (unsigned w = s.input_words; w < s.words; ++w) piece[w] = 0;
        model::set_output(s, piece.data(), k, true);
        covered = test.covers(near, piece.data());
      }
      if (covered) model::set_output(s, c, k, false);
    }
  }
}

/// The row of the minterm at corner `value` (free inputs all 0 or all 1) of
/// cube `u` for output `k`: the primes holding it.
std::vector<std::uint32_t> corner_row(const CubeSet& primes, const Word* u, unsigned k, bool value) {
  const Shape& s = primes.shape();
  std::vector<Word> x(s.words, 0);
  for (unsigned w = 0; w < s.input_words; ++w) {
    const Word free = u[w] & (u[w] >> 1) & kLow;
    x[w] = (u[w] & ~(free | (free << 1))) | (value ? free << 1 : free);
  }
  std::vector<std::uint32_t> row;
  for (std::uint32_t p = 0; p < primes.size(); ++p) {
    if (model::output(s, primes[p], k) && inputs_contain(s, primes[p], x.data())) row.push_back(p);
  }
  return row;
}

/// Adds the corner rows of every cube and output of `pieces` that `m` lacks.
void add_corner_rows(SetCover& m, const CubeSet& primes, const CubeSet& pieces, const runtime::Deadline& d) {
  const Shape& s = primes.shape();
  std::unordered_set<std::vector<std::uint32_t>, RowHash> seen(m.rows.begin(), m.rows.end());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    d.check();
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!model::output(s, pieces[i], k)) continue;
      for (bool value : {false, true}) {
        std::vector<std::uint32_t> row = corner_row(primes, pieces[i], k, value);
        if (!row.empty() && seen.insert(row).second) m.rows.push_back(std::move(row));
      }
    }
  }
}

struct Solved {
  std::vector<std::uint32_t> chosen;  ///< primes of a cover below the cutoff; empty when none was found
  bool finished = false;              ///< `chosen` is optimal, or no cover is below the cutoff
  double bound = 0;                   ///< a proven lower bound on the objective
};

/// Minimises `weight` (per prime) over covers of `on` by at most `most`
/// primes (none when < 0), below `cutoff`. With `complete` rows one integer
/// program; otherwise rows are added for what each solution leaves uncovered
/// until a solution covers the ON-set: each program's optimum is a bound.
Solved solve_covering(SetCover& m, bool complete, const std::vector<double>& weight, double most,
                      double cutoff, const CubeSet& primes, const CubeSet& on, const runtime::Deadline& d,
                      const RowSearchLimits* limits) {
  for (;;) {
    const ReducedMatrix core = reduce_matrix(m, d);
    if (limits) {
      std::size_t entries = 0;
      for (const auto& row : core.rows) entries += row.size();
      if (entries > limits->core_entries) throw TooLarge{};
    }
    double ess_value = 0;
    for (std::uint32_t c : core.essential) ess_value += weight[c];
    const double ess_count = static_cast<double>(core.essential.size());
    Solved out;
    std::vector<std::uint32_t> candidate = core.essential;
    if (core.rows.empty()) {
      out.finished = true;
      out.bound = ess_value;
      if (ess_value >= cutoff || (most >= 0 && ess_count > most)) {
        candidate.clear();
        out.bound = std::max(out.bound, cutoff);
      }
    } else {
      std::vector<double> obj;
      for (std::uint32_t c : core.columns) obj.push_back(weight[c]);
      const IlpOutcome o = solve_cover_ilp(core.rows, obj, most < 0 ? -1.0 : most - ess_count,
                                           cutoff - ess_value, d, limits ? limits->nodes : -1, false);
      out.finished = o.finished;
      out.bound = ess_value + o.bound;
      if (o.chosen.empty()) candidate.clear();
      for (std::uint32_t c : o.chosen) candidate.push_back(core.columns[c]);
    }
    if (candidate.empty()) return out;
    CubeSet cover(primes.shape());
    for (std::uint32_t c : candidate) cover.add(primes[c]);
    if (complete || model::covers(cover, on)) {
      out.chosen = std::move(candidate);
      return out;
    }
    if (!out.finished) return Solved{{}, false, out.bound};
    add_corner_rows(m, primes, model::sharp(on, cover, d), d);
  }
}

}  // namespace

std::size_t row_lower_bound(const FunctionSets& f, const CubeSet& cover, const runtime::Deadline& d) {
  if (f.on.empty()) return 0;
  std::size_t bound = 0;
  try {
    CubeSet off = f.off;
    if (off.empty()) {
      CubeSet ondc = f.on;
      ondc.append(f.dc);
      // An OFF-set too large to hold: implicants found by tautology instead.
      if (!model::bounded_complement(ondc, kMostBoundOffCubes, off, d)) {
        return std::min(independent_pairs(f, nullptr, TwoDeadlines{d, runtime::Deadline{}}), cover.size());
      }
    }
    bound = independent_pairs(f, &off, TwoDeadlines{d, runtime::Deadline{}});
  } catch (const runtime::Interrupted&) {
  }
  return std::min(bound, cover.size());
}

namespace {

/// The search of `minimum_rows`; with `limits`, bounded by work instead of
/// time alone and without the greedy bound.
ExactRows search_rows(const FunctionSets& f, const CubeSet& upper, const runtime::Deadline& d,
                      const RowSearchLimits* limits) {
  ExactRows r;
  r.cover = upper;
  bool found = false;  // r.cover is no longer `upper`
  const Shape& s = f.on.shape();
  bool on_empty = true;
  for (std::size_t i = 0; i < f.on.size() && on_empty; ++i) on_empty = model::is_empty(s, f.on[i]);
  if (on_empty) {
    r.cover = CubeSet(s);
    r.proven_minimal = true;
    return r;
  }
  auto raise_bound = [&](std::size_t b) {
    r.lower_bound = std::max(r.lower_bound, std::min(b, r.cover.size()));
    if (r.lower_bound >= r.cover.size()) r.proven_minimal = true;
  };
  try {
    if (!limits) {
      const CubeSet off = off_of(f, d);
      // The greedy bound gets a tenth of the time at most: the solver's bound is usually stronger.
      const double budget = std::min(1.0, 0.1 * d.seconds_left());
      raise_bound(independent_pairs(f, &off, TwoDeadlines{d, runtime::Deadline::in_seconds(budget)}));
    }

    CubeSet ondc = f.on;
    ondc.append(f.dc);
    const CubeSet primes = limits ? multi_output_primes(ondc, limits->primes, d, limits->prime_work)
                                  : multi_output_primes(ondc, kMostPrimes, d);
    SetCover m;
    bool complete = true;
    m.rows = RowBuilder(primes, d, limits ? limits->pieces : kMostPieces).build(f.on, complete);
    if (limits && !complete) throw TooLarge{};
    // Beyond the budget of pieces: a corner of every ON cube to start from.
    if (!complete) add_corner_rows(m, primes, f.on, d);
    m.columns = static_cast<std::uint32_t>(primes.size());
    std::vector<double> literals;
    for (std::size_t p = 0; p < primes.size(); ++p) {
      m.weight.push_back(model::literals(s, primes[p]));
      literals.push_back(m.weight.back());
    }
    auto install = [&](const std::vector<std::uint32_t>& chosen) {
      if (chosen.empty()) return;
      CubeSet cover(s);
      for (std::uint32_t c : chosen) cover.add(primes[c]);
      if (better(cover, r.cover)) r.cover = std::move(cover), found = true;
    };
    // Fewest rows: only covers smaller than the one in hand are sought.
    const std::vector<double> ones(primes.size(), 1.0);
    const Solved first = solve_covering(m, complete, ones, -1.0, static_cast<double>(r.cover.size()) - 0.5,
                                        primes, f.on, d, limits);
    install(first.chosen);
    raise_bound(static_cast<std::size_t>(std::max(0.0, std::ceil(first.bound - 1e-6))));
    if (!first.finished) throw runtime::Interrupted{};
    const std::size_t minimum = r.cover.size();
    raise_bound(minimum);
    r.proven_minimal = true;
    // Fewest literals among the covers of that many rows.
    const Solved second =
        solve_covering(m, complete, literals, static_cast<double>(minimum),
                       static_cast<double>(r.cover.literals()) - 0.5, primes, f.on, d, limits);
    install(second.chosen);
  } catch (const runtime::Interrupted&) {
    // The best cover so far, with the bound proved so far.
  } catch (const TooLarge&) {
    // Too many primes to hold: the cover given, with the greedy bound.
  }
  // The bounded search hands `upper` back as it was when it found nothing better.
  if (found || !limits) {
    try {
      make_sparse(r.cover, f, d);
    } catch (const runtime::Interrupted&) {
    }
  }
  return r;
}

}  // namespace

ExactRows minimum_rows(const FunctionSets& f, const CubeSet& upper, const runtime::Deadline& d) {
  return search_rows(f, upper, d, nullptr);
}

CubeSet fewer_rows(const FunctionSets& f, const CubeSet& cover, const RowSearchLimits& limits,
                   const runtime::Deadline& d) {
  CubeSet out = search_rows(f, cover, d, &limits).cover;
  return better(out, cover) ? out : cover;
}

}  // namespace brevot::improve
