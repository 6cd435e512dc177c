// The unate recursive tautology test, and the containment tests built on it.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/algebra.hpp"
#include "model/cube_words.hpp"
#include "model/unate_recursion.hpp"

namespace brevot::model {

using detail::fixed;
using detail::ones;
using detail::zeros;

/// One tautology test at a time over cubes of one shape. Each level of the
/// recursion owns a buffer that is kept between tests, so a run of tests
/// allocates only while its buffers grow. The wanted outputs of a level are
/// those still to prove.
class Containment::Tautology : public detail::UnateRecursion {
 public:
  Tautology(const Shape& s, const runtime::Deadline& deadline) : UnateRecursion(s), deadline_(deadline) {}

  /// Whether the cubes loaded after `start` make a tautology.
  bool run() {
    if (w_ == 0) return false;
    if (share_of_.empty())
      for (unsigned l = 0; l <= s_.inputs; ++l) share_of_.push_back(std::ldexp(1.0, -static_cast<int>(l)));
    wanted_[0].assign(s_.full().begin() + iw_, s_.full().end());
    return solve(0, levels_[0].size() / w_);
  }

  void set_deadline(const runtime::Deadline& deadline) { deadline_ = deadline; }

 private:
  bool solve(unsigned depth, std::size_t n);
  int split_outputs(unsigned depth, std::size_t n);

  runtime::Deadline deadline_;
  unsigned calls_ = 0;
  // 2^-l: the share of the input space that a cube of l literals holds.
  std::vector<double> share_of_;
};

bool Containment::Tautology::solve(unsigned depth, std::size_t n) {
  if ((++calls_ & 255u) == 0) deadline_.check();
  Word* f = levels_[depth].data();
  const Word* full = s_.full().data();
  const std::vector<Word>& wanted = wanted_[depth];
  double needed = 1.0;
  if (s_.outputs != 0) {
    needed = 0;
    for (const Word w : wanted) needed += detail::bits(w);
  }
  for (;;) {
    if (n == 0) return false;
    std::fill(or_.begin(), or_.end(), 0);
    std::fill(zero_.begin(), zero_.end(), 0);
    std::fill(one_.begin(), one_.end(), 0);
    // Share of the space the cubes hold, counted with overlaps: less than
    // the whole means some minterm is missing.
    double share = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Word* c = f + i * w_;
      Word differs = 0;
      int lits = 0;
      for (unsigned k = 0; k < iw_; ++k) {
        const Word w = c[k];
        differs |= w ^ full[k];
        or_[k] |= w;
        zero_[k] |= zeros(w);
        one_[k] |= ones(w);
        lits += detail::bits(fixed(w));
      }
      int outs = 0;
      for (unsigned k = iw_; k < w_; ++k) {
        differs |= c[k] ^ full[k];
        or_[k] |= c[k];
        outs += detail::bits(c[k] & wanted[k - iw_]);
      }
      if (differs == 0) return true;
      share += (s_.outputs == 0 ? 1.0 : outs) * share_of_[static_cast<std::size_t>(lits)];
    }
    for (unsigned k = 0; k < w_; ++k)
      if (or_[k] != full[k]) return false;
    if (share < needed * (1 - 1e-9)) return false;

    // Unate reduction: where an input appears in one polarity only, the
    // cubes that fix it hold nothing the free cubes' cofactor lacks.
    Word any_unate = 0, any_binate = 0;
    for (unsigned k = 0; k < iw_; ++k) {
      const Word binate = zero_[k] & one_[k];
      const Word unate = zero_[k] ^ one_[k];
      zero_[k] = unate;
      one_[k] = binate;
      any_unate |= unate;
      any_binate |= binate;
    }
    if (any_unate != 0) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const Word* c = f + i * w_;
        Word hit = 0;
        for (unsigned k = 0; k < iw_; ++k) hit |= fixed(c[k]) & zero_[k];
        if (hit != 0) continue;
        if (kept != i) std::copy_n(c, w_, f + kept * w_);
        ++kept;
      }
      n = kept;
      continue;
    }
    // Every cube is free in every input, and together they hold every output.
    if (any_binate == 0) return true;
    // Some output missing from some cube: each half of the outputs alone.
    if (const int halves = split_outputs(depth, n); halves >= 0) return halves == 1;

    // one_ holds the binate inputs, the only ones fixed now.
    const unsigned j = pick(f, n, [&](unsigned k) { return one_[k]; });
    const unsigned jw = detail::word_of(j);
    const Word field = detail::field_of(j);
    for (const Word side : {field & detail::kLow, field & ~detail::kLow})
      if (!solve(depth + 1, input_half(depth, n, jw, field, side))) return false;
    return true;
  }
}

// When some wanted output is missing from some cube: whether each half of
// the wanted outputs, from the cubes that feed it, is a tautology (1 or 0);
// -1 when every cube feeds every wanted output.
int Containment::Tautology::split_outputs(unsigned depth, std::size_t n) {
  if (s_.outputs < 2 || !first_output_half(depth, n)) return -1;
  for (int h = 0; h < 2; ++h)
    if (!solve(depth + 1, output_half(depth, n, h))) return 0;
  return 1;
}

namespace {

void check_shapes(const Shape& a, const Shape& b, const char* what) {
  if (!(a == b)) throw std::invalid_argument(std::string(what) + ": cubes of different shapes");
}

}  // namespace

Containment::Containment(const Shape& s, const runtime::Deadline& deadline)
    : shape_(s), solver_(std::make_unique<Tautology>(s, deadline)) {}
Containment::~Containment() = default;
void Containment::set_deadline(const runtime::Deadline& deadline) { solver_->set_deadline(deadline); }
Containment::Containment(Containment&&) noexcept = default;
Containment& Containment::operator=(Containment&&) noexcept = default;

bool Containment::tautology(const CubeSet& f) {
  check_shapes(f.shape(), shape_, "tautology");
  solver_->load(f);
  return solver_->run();
}

bool Containment::covers(const CubeSet& f, const Word* c, std::size_t skip) {
  check_shapes(f.shape(), shape_, "covers");
  if (shape_.words == 0 || is_empty(shape_, c)) return true;
  solver_->start();
  return !solver_->add_cofactors(f, c, skip) || solver_->run();
}

bool Containment::covers(const CubeSet& f, const CubeSet& also, const Word* c, std::size_t skip) {
  check_shapes(f.shape(), shape_, "covers");
  check_shapes(also.shape(), shape_, "covers");
  if (shape_.words == 0 || is_empty(shape_, c)) return true;
  solver_->start();
  return !solver_->add_cofactors(f, c, skip) || !solver_->add_cofactors(also, c) || solver_->run();
}

bool tautology(const CubeSet& f, const runtime::Deadline& deadline) {
  return Containment(f.shape(), deadline).tautology(f);
}

bool covers(const CubeSet& f, const Word* c, const runtime::Deadline& deadline) {
  return Containment(f.shape(), deadline).covers(f, c);
}

bool covers(const CubeSet& f, const CubeSet& g, const runtime::Deadline& deadline) {
  check_shapes(f.shape(), g.shape(), "covers");
  Containment t(f.shape(), deadline);
  for (std::size_t i = 0; i < g.size(); ++i)
    if (!t.covers(f, g[i])) return false;
  return true;
}

}  // namespace brevot::model
