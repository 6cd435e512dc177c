// \brief Irredundant cover: relatively essential cubes kept, totally
// redundant ones dropped, and a minimum cover chosen among the partially
// redundant ones.
//
// The covering problem among the partially redundant cubes P: the part of
// each p in P outside the essential cubes and the don't-cares is cut into
// disjoint pieces until every piece lies wholly inside or wholly outside
// each cube of P; a piece is a row, the cubes of P holding it its columns.
// When the pieces grow too many, cubes are dropped greedily instead (the
// most literals first) while the rest still covers them.
#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>

#include "improve/cube_steps.hpp"
#include "improve/set_cover.hpp"
#include "model/algebra.hpp"
#include "model/cube_extra.hpp"
#include "model/cube_words.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

bool is_tautology(const CubeSet& f, const runtime::Deadline& d) {
  thread_local std::unique_ptr<model::Containment> test;
  if (!test || !(test->shape() == f.shape())) test = std::make_unique<model::Containment>(f.shape());
  test->set_deadline(d);
  return test->tautology(f);
}

CubeIndex::CubeIndex(const CubeSet& a, const CubeSet& b)
    : shape_(a.shape()), set_words_((a.size() + b.size() + 63) / 64) {
  const Shape& s = shape_;
  columns_.assign(static_cast<std::size_t>(s.words) * 64 * set_words_, 0);
  const std::size_t na = a.size(), n = na + b.size();
  for (std::size_t r = 0; r < n; ++r) {
    const Word* q = r < na ? a[r] : b[r - na];
    for (unsigned i = 0; i < s.words; ++i)
      for (Word m = q[i]; m; m &= m - 1)
        columns_[(i * 64 + static_cast<std::size_t>(std::countr_zero(m))) * set_words_ + r / 64] |=
            Word{1} << (r % 64);
  }
}

bool CubeIndex::meeting(const Word* c, std::vector<Word>& out) const {
  const Shape& s = shape_;
  out.resize(set_words_);
  struct Buffers {
    std::vector<std::uint32_t> live;
    std::vector<const Word*> columns;
    std::vector<Word> feeds;
  };
  Buffers& buffers = model::detail::thread_buffer<Buffers>();
  // A cube meets c only where it allows each value c fixes...
  std::vector<const Word*>& columns = buffers.columns;
  columns.clear();
  for (unsigned i = 0; i < s.input_words; ++i) {
    const Word fixed_low = model::detail::kLow & ~(c[i] & (c[i] >> 1));
    for (Word m = c[i] & (fixed_low | (fixed_low << 1)); m; m &= m - 1)
      columns.push_back(columns_.data() +
                        (i * 64 + static_cast<std::size_t>(std::countr_zero(m))) * set_words_);
  }
  // The columns taken four at a time; after the first four, only over the
  // words of `out` that still hold some cube (the set thins out fast).
  const Word all = ~Word{0};
  auto column = [&](std::size_t at, std::size_t k) { return at < columns.size() ? columns[at][k] : all; };
  std::vector<std::uint32_t>& live = buffers.live;
  live.clear();
  for (std::size_t k = 0; k < set_words_; ++k) {
    out[k] = column(0, k) & column(1, k) & column(2, k) & column(3, k);
    if (out[k]) live.push_back(static_cast<std::uint32_t>(k));
  }
  auto narrow = [&](std::size_t at) {
    std::size_t kept = 0;
    for (const std::uint32_t k : live)
      if ((out[k] &= column(at, k) & column(at + 1, k) & column(at + 2, k) & column(at + 3, k)) != 0)
        live[kept++] = k;
    live.resize(kept);
  };
  for (std::size_t at = 4; at < columns.size() && !live.empty(); at += 4) narrow(at);
  if (s.outputs == 0 || live.empty()) return !live.empty();
  // ...and feeds one of its outputs.
  std::vector<Word>& feeds = buffers.feeds;
  feeds.resize(set_words_);
  for (const std::uint32_t k : live) feeds[k] = 0;
  for (unsigned i = s.input_words; i < s.words; ++i)
    for (Word m = c[i]; m; m &= m - 1) {
      const Word* from =
          columns_.data() + (i * 64 + static_cast<std::size_t>(std::countr_zero(m))) * set_words_;
      for (const std::uint32_t k : live) feeds[k] |= from[k];
    }
  columns.assign(1, feeds.data());
  narrow(0);
  return !live.empty();
}

bool gather_cofactors(const Word* c, const CubeSet& a, const std::vector<char>* use_a, std::size_t skip_a,
                      const CubeSet& b, const CubeIndex* index, CubeSet& cof) {
  const Shape& s = a.shape();
  const std::size_t na = a.size(), nb = b.size();
  // The cofactor of a cube q meeting c (its words outside c's all set).
  auto add = [&](const Word* q) {
    Word* r = cof.add();
    for (unsigned i = 0; i < s.words; ++i) r[i] = q[i] | (~c[i] & s.full(i));
  };
  auto take_a = [&](std::size_t i) {
    if (i == skip_a || (use_a && !(*use_a)[i]) || !model::intersects(s, a[i], c)) return false;
    if (model::contains(s, a[i], c)) return true;
    add(a[i]);
    return false;
  };
  auto take_b = [&](std::size_t i) {
    if (!model::intersects(s, b[i], c)) return false;
    if (model::contains(s, b[i], c)) return true;
    add(b[i]);
    return false;
  };
  if (index) {
    thread_local std::vector<Word> near;
    if (!index->meeting(c, near)) return false;
    for (std::size_t k = 0; k < near.size(); ++k)
      for (Word m = near[k]; m; m &= m - 1) {
        const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(m));
        if (r < na ? take_a(r) : take_b(r - na)) return true;
      }
    return false;
  }
  for (std::size_t i = 0; i < na; ++i)
    if (take_a(i)) return true;
  for (std::size_t i = 0; i < nb; ++i)
    if (take_b(i)) return true;
  return false;
}

bool covered_by(const Word* c, const CubeSet& a, const std::vector<char>* use_a, std::size_t skip_a,
                const CubeSet& b, const runtime::Deadline& d, const CubeIndex* index) {
  const Shape& s = a.shape();
  // The cofactors go to a buffer this thread keeps.
  thread_local CubeSet cof;
  if (cof.shape() == s)
    cof.clear();
  else
    cof = CubeSet(s);
  // A cube holding c settles it; the others that meet c give their cofactors.
  if (gather_cofactors(c, a, use_a, skip_a, b, index, cof)) return true;
  if (cof.empty() || !model::may_be_tautology(cof)) return false;
  return is_tautology(cof, d);
}

namespace {

/// Pieces of the covering problem built at most before the greedy choice
/// instead. The first covers of a whole PLA (its rows grown into primes)
/// often need a few thousand, and what irredundant keeps there carries
/// through the loop (alu4 576 rows by the greedy choice, 575 by the minimum).
constexpr std::size_t kPieceLimit = 8000;
constexpr std::uint64_t kNodeLimit = 20000;

/// Rows of the covering problem among `partial` (indices into f), or false
/// when the pieces grow past the limit. `index` is a `CubeIndex` of `f` and `dc`.
bool covering_rows(const CubeSet& f, const std::vector<std::size_t>& partial,
                   const std::vector<char>& essential, const CubeSet& dc,
                   std::vector<std::vector<std::uint32_t>>& rows, const runtime::Deadline& d,
                   const CubeIndex& index) {
  const Shape& s = f.shape();
  std::size_t total = 0;
  std::vector<Word> near, near_partial;
  CubeSet partial_cubes(s);
  for (std::size_t p : partial) partial_cubes.add(f[p]);
  const CubeIndex partial_index(partial_cubes, CubeSet(s));
  for (std::size_t pi = 0; pi < partial.size(); ++pi) {
    const Word* p = f[partial[pi]];
    CubeSet pieces(s);
    pieces.add(p);
    auto cut_by = [&](const Word* e) {
      CubeSet next(s);
      for (std::size_t k = 0; k < pieces.size(); ++k) model::sharp_disjoint(s, pieces[k], e, next);
      pieces = std::move(next);
    };
    // The essential cubes meeting p, then the don't-cares, each in order.
    if (index.meeting(p, near))
      for (std::size_t k = 0; k < near.size() && !pieces.empty(); ++k)
        for (Word m = near[k]; m && !pieces.empty(); m &= m - 1) {
          const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(m));
          const Word* e = r < f.size() ? f[r] : dc[r - f.size()];
          if ((r >= f.size() || essential[r]) && model::intersects(s, e, p)) cut_by(e);
        }
    // Split until each piece is inside or outside every partially redundant cube.
    std::vector<std::vector<Word>> stack;
    for (std::size_t k = 0; k < pieces.size(); ++k) stack.emplace_back(pieces[k], pieces[k] + s.words);
    while (!stack.empty()) {
      if (++total > kPieceLimit) return false;
      if ((total & 63) == 0) d.check();
      std::vector<Word> q = std::move(stack.back());
      stack.pop_back();
      std::vector<std::uint32_t> row;
      const Word* cut = nullptr;
      // The partly redundant cubes meeting q, in order: the first that does
      // not hold q cuts it.
      if (partial_index.meeting(q.data(), near_partial))
        for (std::size_t x = 0; x < near_partial.size() && !cut; ++x)
          for (Word m = near_partial[x]; m; m &= m - 1) {
            const auto k = static_cast<std::uint32_t>(x * 64 + static_cast<unsigned>(std::countr_zero(m)));
            const Word* o = f[partial[k]];
            if (model::contains(s, o, q.data())) {
              row.push_back(k);
            } else if (model::intersects(s, o, q.data())) {
              cut = o;
              break;
            }
          }
      if (!cut) {
        rows.push_back(std::move(row));
        continue;
      }
      CubeSet split(s);
      Word* in = split.add();
      model::intersect(s, q.data(), cut, in);
      model::sharp_disjoint(s, q.data(), cut, split);
      for (std::size_t k = 0; k < split.size(); ++k) stack.emplace_back(split[k], split[k] + s.words);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return true;
}

}  // namespace

void irredundant(CubeSet& f, const CubeSet& dc, const runtime::Deadline& d, unsigned threads) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  if (n == 0) return;
  const CubeIndex index(f, dc);
  std::vector<char> essential(n, 0);
  runtime::for_each_index(n, step_threads(n, threads), [&](std::size_t i) {
    d.check();
    essential[i] = !covered_by(f[i], f, nullptr, i, dc, d, &index);
  });
  std::vector<char> redundant(n, 0);
  runtime::for_each_index(n, step_threads(n, threads), [&](std::size_t i) {
    if (essential[i]) return;
    d.check();
    redundant[i] = covered_by(f[i], f, &essential, n, dc, d, &index);
  });
  std::vector<std::size_t> partial;
  for (std::size_t i = 0; i < n; ++i)
    if (!essential[i] && !redundant[i]) partial.push_back(i);
  std::vector<char> keep = essential;
  if (!partial.empty()) {
    std::vector<std::vector<std::uint32_t>> rows;
    if (covering_rows(f, partial, essential, dc, rows, d, index)) {
      SetCover problem;
      problem.columns = static_cast<std::uint32_t>(partial.size());
      for (std::size_t p : partial) problem.weight.push_back(model::literals(s, f[p]));
      problem.rows = std::move(rows);
      for (std::uint32_t k : solve_set_cover(problem, kNodeLimit).chosen) keep[partial[k]] = 1;
    } else {
      // Greedy: drop the cubes with the most literals first while the rest covers them.
      for (std::size_t p : partial) keep[p] = 1;
      std::vector<std::size_t> order = partial;
      std::stable_sort(order.begin(), order.end(),
                       [&](auto a, auto b) { return model::literals(s, f[a]) > model::literals(s, f[b]); });
      for (std::size_t p : order) {
        d.check();
        keep[p] = 0;
        if (!covered_by(f[p], f, &keep, n, dc, d, &index)) keep[p] = 1;
      }
    }
  }
  f.keep_if(keep);
}

}  // namespace brevot::improve::cube_steps
