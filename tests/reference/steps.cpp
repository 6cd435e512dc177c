#include "reference/steps.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace brevot::reference {

namespace {

// The cube that failed the validity test last, kept for the weights of the
// next pruning iteration: its expansion `e` when it has at most kExpandLimit
// X positions, else only its string.
struct Failed {
  std::string d;
  bool expanded = false;
  Blk e;
};

Failed keep_failed(std::string d) {
  Failed f;
  f.expanded = x_count(d) <= kExpandLimit;
  if (f.expanded) f.e = ssm(d);
  f.d = std::move(d);
  return f;
}

// Weight of a neighbour: its distance-1 neighbours inside the failed cube and
// absent from `a`. Without an expansion the same count is taken from the cube
// string: the flipped term lies in the cube when it agrees with it on every
// non-X position.
unsigned weight(const std::uint8_t* mi, const Failed& f, const Blk& a) {
  if (f.expanded) return adj_of_mi(mi, f.e, a);
  const unsigned n = head_n(a);
  const unsigned nspm = head_nspm(a);
  Term flipped(nspm);
  unsigned wi = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::memcpy(flipped.data(), mi, nspm);
    flip_bit(flipped.data(), i);
    if (in_cube(flipped.data(), f.d) && exist(flipped.data(), a, head_count(a)) == 0xFF) ++wi;
  }
  return wi;
}

// Number of minterms of the cube `d` still in the ON array `b`: every minterm
// of the expansion looked up in `b`, or, for a cube too large to expand, the
// terms of `b` that lie in the cube.
std::uint32_t uncovered_in_cube(const std::string& d, const Blk& b) {
  const unsigned mb = head_count(b);
  std::uint32_t countb = 0;
  const unsigned x = x_count(d);
  if (x <= kExpandLimit) {
    const Blk e = ssm(d);
    const std::uint32_t m = std::uint32_t{1} << x;
    for (std::uint32_t i = 0; i < m; ++i) {
      if (exist(term_at(e, i), b, mb) == 0) ++countb;
    }
  } else {
    for (unsigned j = 0; j < mb; ++j) {
      if (in_cube(term_at(b, j), d)) ++countb;
    }
  }
  return countb;
}

// Neighbour j of a neighbour list is its term j + 1.
const std::uint8_t* neighbour(const Blk& c, unsigned j) { return term_at(c, j + 1); }

// The tie-list entries whose neighbour is absent from the ON array (a
// don't-care or an ON minterm covered earlier), in tie-list order.
std::vector<unsigned> drop_candidates(const Blk& c, const std::vector<unsigned>& pm, const Blk& b) {
  std::vector<unsigned> pm1;
  for (unsigned p : pm) {
    if (exist(neighbour(c, p), b, head_count(b)) == 0xFF) pm1.push_back(p);
  }
  return pm1;
}

// The entry of `list` whose neighbour has the fewest neighbours in the ON
// array, the earliest among equals.
unsigned first_fewest(const Blk& c, const std::vector<unsigned>& list, const Blk& b) {
  unsigned pos = list[0];
  unsigned adj0 = adjacency(neighbour(c, list[0]), b);
  for (std::size_t k = 1; k < list.size(); ++k) {
    const unsigned adji = adjacency(neighbour(c, list[k]), b);
    if (adji < adj0) {
      adj0 = adji;
      pos = list[k];
    }
  }
  return pos;
}

unsigned drop_choice(DropRule rule, const Blk& c, const std::vector<unsigned>& pm, const Blk& b) {
  switch (rule) {
    case DropRule::kFirstHeaviest:
      return pm[0];

    case DropRule::kFirstOutside: {
      for (unsigned p : pm) {
        if (exist(neighbour(c, p), b, head_count(b)) == 0xFF) return p;
      }
      return pm[0];
    }

    case DropRule::kFewestOnNeighbours: {
      const std::vector<unsigned> pm1 = drop_candidates(c, pm, b);
      if (pm1.empty()) return pm[0];
      return first_fewest(c, pm1, b);
    }

    case DropRule::kLastFewest: {
      const std::vector<unsigned> pm1 = drop_candidates(c, pm, b);
      const std::vector<unsigned>& point = pm1.empty() ? pm : pm1;
      unsigned adj0 = 0xFF;
      unsigned pos = point[0];
      for (unsigned p : point) {
        const unsigned adji = adjacency(neighbour(c, p), b);
        if (adji <= adj0) {
          adj0 = adji;
          pos = p;
        }
      }
      return pos;
    }

    case DropRule::kTrialCubes: {
      const std::vector<unsigned> pm1 = drop_candidates(c, pm, b);
      if (pm1.empty()) return first_fewest(c, pm, b);
      // least-adjacent candidates
      std::vector<unsigned> pm2;
      unsigned adj0 = 0xFF;
      for (unsigned p : pm1) {
        const unsigned adji = adjacency(neighbour(c, p), b);
        if (pm2.empty() || adji < adj0) {
          pm2.assign(1, p);
          adj0 = adji;
        } else if (adji == adj0) {
          pm2.push_back(p);
        }
      }
      if (pm2.size() == 1) return pm2[0];
      // trial cubes: the last candidate whose removal keeps the most
      // uncovered ON minterms in the cube
      const unsigned adj = c[1];
      const unsigned nspm = head_nspm(c);
      std::uint32_t countc = 0;
      unsigned pos = pm2[0];
      for (unsigned pos1 : pm2) {
        Blk c1 = c;
        c1[1] = static_cast<std::uint8_t>(adj - 1);
        c1.erase(c1.begin() + 4 + std::ptrdiff_t{nspm} * (pos1 + 1),
                 c1.begin() + 4 + std::ptrdiff_t{nspm} * (pos1 + 2));
        const std::uint32_t countb = uncovered_in_cube(cpt(c1), b);
        if (countb >= countc) {
          countc = countb;
          pos = pos1;
        }
      }
      return pos;
    }
  }
  return pm[0];
}

}  // namespace

Block Cover::finish() const {
  Block s(4 + cubes.size());
  s[0] = static_cast<std::uint8_t>(n);
  s[1] = static_cast<std::uint8_t>(pterm & 0xFF);
  s[2] = static_cast<std::uint8_t>((pterm >> 8) & 0xFF);
  s[3] = 0;
  std::memcpy(s.data() + 4, cubes.data(), cubes.size());
  return s;
}

Blk to_blk(const Block& x) { return Blk(x.data(), x.data() + x.size()); }

bool is_valid(const std::string& d, const Blk& a) {
  const std::uint32_t ma = head_count(a);
  const unsigned x = x_count(d);
  if (x >= 32 || (std::uint64_t{1} << x) > ma) return false;
  const Blk e = ssm(d);
  const std::uint32_t m = std::uint32_t{1} << x;
  for (std::uint32_t j = 0; j < m; ++j) {
    if (exist(term_at(e, j), a, ma) == 0xFF) return false;
  }
  return true;
}

Reduced accept(const std::string& d, Blk b, long pos, Blk* expansion) {
  Blk e = ssm(d);
  const std::uint32_t m = std::uint32_t{1} << e[1];
  e[0] = static_cast<std::uint8_t>(d.size());
  set_head_count(e, m - 1);
  Reduced r = reduce(e, std::move(b), pos);
  if (expansion != nullptr) *expansion = std::move(e);
  return r;
}

void low_adjacency_pass(const Blk& a, Blk& b, Cover& s) {
  unsigned mb = head_count(b);
  for (long i = 0; i < static_cast<long>(mb); ++i) {
    const Term temp = copy_term(b, static_cast<std::size_t>(i));
    const Blk c = adjacent(temp.data(), a, 1);
    const unsigned adj = c[1];
    if (adj <= 1) {
      s.append(cpt(c));
      Reduced r = reduce(c, std::move(b), i);
      b = std::move(r.b);
      i = r.pos;
      mb = head_count(b);
    }
  }
}

std::string prune(Blk& c, std::string failed_cube, const Blk& a, const Blk& b, DropRule rule) {
  const unsigned nspm = head_nspm(c);
  Failed failed = keep_failed(std::move(failed_cube));
  for (;;) {
    unsigned adj = c[1];
    // weights and tie list
    long wo = -1;
    std::vector<unsigned> pm;
    for (unsigned j = 0; j < adj; ++j) {
      const long wi = weight(neighbour(c, j), failed, a);
      if (wi > wo) {
        pm.assign(1, j);
        wo = wi;
      } else if (wi == wo) {
        pm.push_back(j);
      }
    }
    const unsigned pos = drop_choice(rule, c, pm, b);
    // drop neighbour pos; the minterm at the head is never dropped
    adj = adj - 1;
    c[1] = static_cast<std::uint8_t>(adj);
    c.erase(c.begin() + 4 + std::ptrdiff_t{nspm} * (pos + 1),
            c.begin() + 4 + std::ptrdiff_t{nspm} * (pos + 2));
    std::string d = cpt(c);
    if (is_valid(d, a)) return d;
    failed = keep_failed(std::move(d));
  }
}

}  // namespace brevot::reference
