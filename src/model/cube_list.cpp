// \brief Disjoint sharp and complement of cube lists held as bit masks.
#include "model/cube_list.hpp"

#include <bit>
#include <stdexcept>

namespace brevot {

void CubeList::push_raw(const std::uint64_t* care, const std::uint64_t* value) {
  data_.insert(data_.end(), care, care + words_);
  data_.insert(data_.end(), value, value + words_);
}

void CubeList::push(std::string_view text) {
  if (text.size() != width_) throw std::invalid_argument("cube width differs from the list's");
  std::vector<std::uint64_t> c(2 * words_, 0);
  for (unsigned p = 0; p < width_; ++p) {
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    switch (text[p]) {
      case '1':
        c[words_ + p / 64] |= bit;
        [[fallthrough]];
      case '0':
        c[p / 64] |= bit;
        break;
      case '-':
      case 'X':
        break;
      default:
        throw std::invalid_argument("cube character is not 0, 1, - or X");
    }
  }
  push_raw(c.data(), c.data() + words_);
}

void CubeList::push_universe() { data_.insert(data_.end(), 2 * words_, 0); }

std::string CubeList::text(std::size_t i, char free) const {
  std::string s(width_, free);
  const std::uint64_t* c = care(i);
  const std::uint64_t* v = value(i);
  for (unsigned p = 0; p < width_; ++p) {
    const std::uint64_t bit = std::uint64_t{1} << (p % 64);
    if (c[p / 64] & bit) s[p] = (v[p / 64] & bit) ? '1' : '0';
  }
  return s;
}

void CubeList::append(const CubeList& other) {
  if (other.width_ != width_) throw std::invalid_argument("cube lists of different widths");
  data_.insert(data_.end(), other.data_.begin(), other.data_.end());
}

namespace {

// A cube being cut: its fixed positions and their values.
struct Work {
  std::vector<std::uint64_t> care, value;
};

bool intersects(const std::uint64_t* ac, const std::uint64_t* av, const std::uint64_t* bc,
                const std::uint64_t* bv, std::size_t words) {
  for (std::size_t w = 0; w < words; ++w)
    if (ac[w] & bc[w] & (av[w] ^ bv[w])) return false;
  return true;
}

// Appends to `out` the disjoint pieces of cube (ac, av) outside cube (bc, bv).
void sharp_cube(const std::uint64_t* ac, const std::uint64_t* av, const std::uint64_t* bc,
                const std::uint64_t* bv, std::size_t words, std::vector<std::uint64_t>& out) {
  if (!intersects(ac, av, bc, bv, words)) {
    out.insert(out.end(), ac, ac + words);
    out.insert(out.end(), av, av + words);
    return;
  }
  // Each position fixed in b and free in a gives one piece: that position
  // opposite to b, the earlier ones of this kind as in b.
  std::vector<std::uint64_t> care(ac, ac + words), value(av, av + words);
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t open = bc[w] & ~ac[w];
    while (open) {
      const std::uint64_t bit = open & (~open + 1);
      open &= open - 1;
      care[w] |= bit;
      value[w] = (value[w] & ~bit) | (~bv[w] & bit);
      out.insert(out.end(), care.begin(), care.end());
      out.insert(out.end(), value.begin(), value.end());
      value[w] = (value[w] & ~bit) | (bv[w] & bit);
    }
  }
}

// Number of free positions of a cube of `width` positions.
unsigned free_positions(const std::uint64_t* care, unsigned width) {
  unsigned fixed = 0;
  for (std::size_t w = 0; w < (width + 63) / 64; ++w) fixed += static_cast<unsigned>(std::popcount(care[w]));
  return width - fixed;
}

// Minterms of a cube, saturating at 2^63.
std::uint64_t minterm_count(unsigned free) {
  return free >= 63 ? std::uint64_t{1} << 63 : std::uint64_t{1} << free;
}

}  // namespace

CubeList sharp(const CubeList& f, const CubeList& g, std::uint64_t limit) {
  if (f.width_ != g.width_) throw std::invalid_argument("cube lists of different widths");
  const std::size_t words = f.words_;
  CubeList result(f.width_);
  std::vector<std::uint64_t> pieces, next;
  std::vector<std::size_t> hits;

  // For long lists g: per position and value, the set of g's cubes that
  // allow that value there, so that the cubes of g meeting a cube of f are
  // one AND over its fixed positions.
  const bool indexed = g.size() >= 64;
  const std::size_t set_words = (g.size() + 63) / 64;
  std::vector<std::uint64_t> allows;
  std::vector<std::uint64_t> meet(indexed ? set_words : 0);
  if (indexed) {
    allows.assign(std::size_t{2} * f.width_ * set_words, ~std::uint64_t{0});
    for (std::size_t k = 0; k < g.size(); ++k) {
      for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t c = g.care(k)[w];
        while (c) {
          const unsigned bit = static_cast<unsigned>(std::countr_zero(c));
          c &= c - 1;
          const std::size_t p = w * 64 + bit;
          const unsigned opposite = (g.value(k)[w] >> bit) & 1 ? 0 : 1;
          allows[(2 * p + opposite) * set_words + k / 64] &= ~(std::uint64_t{1} << (k % 64));
        }
      }
    }
  }

  for (std::size_t i = 0; i < f.size(); ++i) {
    hits.clear();
    if (indexed) {
      meet.assign(set_words, ~std::uint64_t{0});
      for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t c = f.care(i)[w];
        while (c) {
          const unsigned bit = static_cast<unsigned>(std::countr_zero(c));
          c &= c - 1;
          const std::size_t p = w * 64 + bit;
          const std::uint64_t* set = &allows[(2 * p + ((f.value(i)[w] >> bit) & 1)) * set_words];
          for (std::size_t q = 0; q < set_words; ++q) meet[q] &= set[q];
        }
      }
      for (std::size_t q = 0; q < set_words; ++q) {
        std::uint64_t m = meet[q];
        while (m) {
          const std::size_t k = q * 64 + static_cast<std::size_t>(std::countr_zero(m));
          m &= m - 1;
          if (k < g.size()) hits.push_back(k);
        }
      }
    } else {
      for (std::size_t k = 0; k < g.size(); ++k)
        if (intersects(f.care(i), f.value(i), g.care(k), g.value(k), words)) hits.push_back(k);
    }
    pieces.assign(f.care(i), f.care(i) + 2 * words);
    // A cube with more minterms than `limit` stays whole: its problem is over the limits anyway.
    if (limit != ~std::uint64_t{0} && minterm_count(free_positions(f.care(i), f.width_)) > limit)
      hits.clear();
    for (const std::size_t k : hits) {
      next.clear();
      for (std::size_t q = 0; q < pieces.size(); q += 2 * words)
        sharp_cube(&pieces[q], &pieces[q + words], g.care(k), g.value(k), words, next);
      pieces.swap(next);
      if (pieces.empty()) break;
    }
    result.data_.insert(result.data_.end(), pieces.begin(), pieces.end());
  }
  return result;
}

CubeList complement(const CubeList& f, std::uint64_t limit) {
  CubeList result(f.width_);
  std::uint64_t budget = limit == ~std::uint64_t{0} ? limit : limit + 1;
  complement_into(f, result, budget, 0);
  return result;
}

// The complement of `f` appended to `result`. `f` is a cofactor: `above` of
// its free positions are fixed in the pieces its caller makes of the
// result. Stops once `budget` minterms have been produced (never when it is
// the largest value).
void complement_into(const CubeList& f, CubeList& result, std::uint64_t& budget, unsigned above) {
  const bool bounded = budget != ~std::uint64_t{0};
  auto spend = [&](unsigned free) {
    if (bounded) budget -= std::min(budget, minterm_count(free - above));
  };
  const std::size_t words = f.words_;
  if (budget == 0) return;
  if (f.empty()) {
    result.push_universe();
    spend(f.width_);
    return;
  }
  // The position fixed in the most cubes; none fixed in some cube means f is everything.
  std::vector<unsigned> fixed(f.width_, 0);
  for (std::size_t i = 0; i < f.size(); ++i) {
    bool any = false;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t c = f.care(i)[w];
      any = any || c != 0;
      while (c) {
        ++fixed[w * 64 + static_cast<unsigned>(std::countr_zero(c))];
        c &= c - 1;
      }
    }
    if (!any) return;
  }
  if (f.size() == 1) {
    CubeList universe(f.width_);
    universe.push_universe();
    const CubeList pieces = sharp(universe, f);
    for (std::size_t i = 0; i < pieces.size() && budget > 0; ++i) {
      result.push_raw(pieces.care(i), pieces.value(i));
      spend(free_positions(pieces.care(i), f.width_));
    }
    return;
  }
  unsigned split = 0;
  for (unsigned p = 1; p < f.width_; ++p)
    if (fixed[p] > fixed[split]) split = p;
  const std::size_t w = split / 64;
  const std::uint64_t bit = std::uint64_t{1} << (split % 64);
  for (const int side : {0, 1}) {
    // The cofactor of f on this side, the split position freed.
    CubeList cofactor(f.width_);
    for (std::size_t i = 0; i < f.size(); ++i) {
      if ((f.care(i)[w] & bit) && ((f.value(i)[w] & bit) != 0) != (side == 1)) continue;
      cofactor.push_raw(f.care(i), f.value(i));
      cofactor.data_[cofactor.data_.size() - 2 * words + w] &= ~bit;
      cofactor.data_[cofactor.data_.size() - words + w] &= ~bit;
    }
    const std::size_t from = result.data_.size();
    complement_into(cofactor, result, budget, above + 1);
    for (std::size_t q = from; q < result.data_.size(); q += 2 * words) {
      result.data_[q + w] |= bit;
      if (side == 1) result.data_[q + words + w] |= bit;
    }
    if (budget == 0) return;
  }
}

}  // namespace brevot
