/*
 * Reference primitives over byte blocks whose header is n, a 16-bit count in bytes 1-2, and nspm.
 * `exist` is the only membership test, a linear memcmp scan. `adjacency`, `adjacent` and
 * `adj_of_mi` flip one variable at a time and ask `exist` about the result. `cpt` and `ssm` turn
 * term lists into cube strings and back, and `reduce` removes terms while tracking a scan
 * position.
 */
#include "reference/primitives.hpp"

#include <cstring>

namespace brevot::reference {

namespace {

// Linear scan of m terms of S bytes each (S known to the compiler).
template <unsigned S>
std::uint8_t scan(const std::uint8_t* b, const std::uint8_t* t, std::uint32_t m) {
  // Returns 0 at the first equal term and 0xFF when none of the m terms matches, so m = 0 gives
  // 0xFF.
  for (std::uint32_t j = 0; j < m; ++j, t += S) {
    if (std::memcmp(b, t, S) == 0) return 0;
  }
  return 0xFF;
}

}  // namespace

std::uint8_t exist(const std::uint8_t* b, const Blk& a, std::uint32_t m) {
  const unsigned nspm = head_nspm(a);
  const std::uint8_t* t = a.data() + 4;
  switch (nspm) {
    case 1:
      return scan<1>(b, t, m);
    case 2:
      return scan<2>(b, t, m);
    case 3:
      return scan<3>(b, t, m);
    case 4:
      return scan<4>(b, t, m);
    case 5:
      return scan<5>(b, t, m);
    case 6:
      return scan<6>(b, t, m);
    case 7:
      return scan<7>(b, t, m);
    case 8:
      return scan<8>(b, t, m);
    default:
      break;
  }
  // An nspm above 8 takes the same scan with a length known only at run time.
  for (std::uint32_t j = 0; j < m; ++j, t += nspm) {
    if (std::memcmp(b, t, nspm) == 0) return 0;
  }
  return 0xFF;
}

std::uint8_t adjacency(const std::uint8_t* temp, const Blk& a) {
  const unsigned n = head_n(a);
  const unsigned nspm = head_nspm(a);
  const unsigned count = head_count(a);
  Term adjterm(nspm);
  unsigned result = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::memcpy(adjterm.data(), temp, nspm);
    flip_bit(adjterm.data(), i);
    if (exist(adjterm.data(), a, count) == 0) ++result;
  }
  return static_cast<std::uint8_t>(result);
}

Blk adjacent(const std::uint8_t* temp, const Blk& a, std::uint8_t limit) {
  const unsigned n = head_n(a);
  const unsigned nspm = head_nspm(a);
  const unsigned count = head_count(a);
  Blk c(4 + nspm);
  c[0] = static_cast<std::uint8_t>(n);
  c[3] = static_cast<std::uint8_t>(nspm);
  std::memcpy(term_at(c, 0), temp, nspm);
  Term flipped(nspm);
  unsigned k = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::memcpy(flipped.data(), temp, nspm);
    flip_bit(flipped.data(), i);
    if (exist(flipped.data(), a, count) == 0) {
      ++k;
      // The (limit + 1)-th neighbour stops the scan before it is stored, so k = limit + 1 while
      // the list holds only limit neighbours; since n fits in a byte, a limit of 255 never stops
      // the scan.
      if (k > limit) break;
      c.resize(4 + nspm * (k + 1));
      std::memcpy(term_at(c, k), flipped.data(), nspm);
    }
  }
  c[1] = static_cast<std::uint8_t>(k);
  // With byte 2 at 0, bytes 1-2 read as the last index k.
  c[2] = 0;
  return c;
}

std::uint8_t adj_of_mi(const std::uint8_t* mi, const Blk& e, const Blk& a) {
  const unsigned n = head_n(a);
  const unsigned nspm = head_nspm(a);
  const unsigned count = head_count(a);
  // The set is taken to hold 2^x terms, x being byte 1, whatever bytes 1-2 say.
  const std::uint32_t me = std::uint32_t{1} << e[1];
  Term adjterm(nspm);
  unsigned result = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::memcpy(adjterm.data(), mi, nspm);
    flip_bit(adjterm.data(), i);
    if (exist(adjterm.data(), e, me) == 0 && exist(adjterm.data(), a, count) == 0xFF) ++result;
  }
  return static_cast<std::uint8_t>(result);
}

std::string cpt(const Blk& c) {
  const unsigned n = head_n(c);
  const unsigned k = c[1];
  std::string d(n, '0');
  for (unsigned i = 0; i < n; ++i) {
    const bool first = bit_of(term_at(c, 0), i);
    bool differs = false;
    // Only byte 1 is read as the last index. Example: term 0 all zeros, with neighbours flipping
    // variables 0 and 2, gives d = "X0X".
    for (unsigned t = 1; t <= k && !differs; ++t) differs = bit_of(term_at(c, t), i) != first;
    d[i] = differs ? 'X' : (first ? '1' : '0');
  }
  return d;
}

Blk ssm(const std::string& d) {
  const unsigned n = static_cast<unsigned>(d.size());
  const unsigned nspm = (n + 7) / 8;
  Term temp(nspm, 0);
  std::vector<unsigned> px;
  for (unsigned i = 0; i < n; ++i) {
    // Every character other than X, x and 0 packs as a 1.
    if (d[i] == 'X' || d[i] == 'x') {
      px.push_back(i);
    } else if (d[i] != '0') {
      temp[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
  }
  const std::size_t x = px.size();
  const std::size_t terms = std::size_t{1} << x;
  Blk e(4 + terms * nspm);
  e[0] = static_cast<std::uint8_t>(n);
  e[3] = static_cast<std::uint8_t>(nspm);
  std::memcpy(term_at(e, 0), temp.data(), nspm);
  Term hold(nspm);
  for (std::size_t t = 1; t < terms; ++t) {
    hold = temp;
    for (std::size_t k = 0; k < x; ++k) {
      // Term t is the base plus the X positions named by t's set bits, so term 0 is the base
      // itself.
      if ((t >> k) & 1u) hold[px[k] / 8] |= static_cast<std::uint8_t>(1u << (px[k] % 8));
    }
    std::memcpy(term_at(e, t), hold.data(), nspm);
  }
  e[1] = static_cast<std::uint8_t>(x);
  return e;
}

Reduced reduce(const Blk& c, Blk b, long pos) {
  const unsigned last = head_count(c);
  const unsigned nspm = head_nspm(b);
  unsigned mb = head_count(b);
  bool samepos = false;
  // Bytes 1-2 of c are its last index, hence the inclusive bound.
  for (unsigned i = 0; i <= last; ++i) {
    for (unsigned j = 0; j < mb; ++j) {
      if (std::memcmp(term_at(c, i), term_at(b, j), nspm) != 0) continue;
      // Only the first match in b goes; the memmove shifts the later terms down one place and
      // keeps their order.
      std::memmove(term_at(b, j), term_at(b, j + 1), std::size_t{nspm} * (mb - 1 - j));
      --mb;
      b.resize(4 + std::size_t{nspm} * mb);
      // Lowering pos before the comparison makes a removal at pos - 1 count as a hit, as does one
      // at pos; once the flag is set, the result is pos - 1.
      if (static_cast<long>(j) < pos) --pos;
      if (static_cast<long>(j) == pos) samepos = true;
      break;
    }
  }
  set_head_count(b, mb);
  return {std::move(b), samepos ? pos - 1 : pos};
}

unsigned x_count(const std::string& d) {
  unsigned x = 0;
  for (char ch : d) x += (ch == 'X' || ch == 'x') ? 1 : 0;
  return x;
}

bool in_cube(const std::uint8_t* t, const std::string& d) {
  for (unsigned i = 0; i < d.size(); ++i) {
    if (d[i] == 'X' || d[i] == 'x') continue;
    if (bit_of(t, i) != (d[i] == '1')) return false;
  }
  return true;
}

}  // namespace brevot::reference
