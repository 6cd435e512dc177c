// \brief Packed terms held in machine words.
//
// A packed term is `nspm` bytes, variable i at bit (i mod 8) of byte (i div 8).
// On a little-endian machine those bytes read as words are the same bits in
// the same places, so a term of up to 64 variables is one `uint64_t` and any
// term fits four. `Word<W>` is such a term in W words, with the bit
// operations the algorithms need; unused high bits are always 0.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace brevot {

static_assert(std::endian::native == std::endian::little, "packed terms are read as little-endian words");

template <int W>
struct Word {
  std::array<std::uint64_t, W> w{};

  static Word load(const std::uint8_t* bytes, unsigned nspm) {
    Word t;
    std::memcpy(t.w.data(), bytes, nspm);
    return t;
  }
  void store(std::uint8_t* bytes, unsigned nspm) const { std::memcpy(bytes, w.data(), nspm); }

  bool bit(unsigned var) const { return (w[var >> 6] >> (var & 63)) & 1u; }
  void flip(unsigned var) { w[var >> 6] ^= std::uint64_t{1} << (var & 63); }
  void set(unsigned var) { w[var >> 6] |= std::uint64_t{1} << (var & 63); }
  void reset(unsigned var) { w[var >> 6] &= ~(std::uint64_t{1} << (var & 63)); }
  Word flipped(unsigned var) const {
    Word t = *this;
    t.flip(var);
    return t;
  }
  Word operator^(const Word& o) const {
    Word t;
    for (int i = 0; i < W; ++i) t.w[i] = w[i] ^ o.w[i];
    return t;
  }
  Word operator&(const Word& o) const {
    Word t;
    for (int i = 0; i < W; ++i) t.w[i] = w[i] & o.w[i];
    return t;
  }
  Word operator|(const Word& o) const {
    Word t;
    for (int i = 0; i < W; ++i) t.w[i] = w[i] | o.w[i];
    return t;
  }
  Word operator~() const {
    Word t;
    for (int i = 0; i < W; ++i) t.w[i] = ~w[i];
    return t;
  }
  bool none() const {
    std::uint64_t acc = 0;
    for (int i = 0; i < W; ++i) acc |= w[i];
    return acc == 0;
  }
  /// True when every bit of this is set in `o`.
  bool subset_of(const Word& o) const {
    std::uint64_t acc = 0;
    for (int i = 0; i < W; ++i) acc |= w[i] & ~o.w[i];
    return acc == 0;
  }
  int count() const {
    int c = 0;
    for (int i = 0; i < W; ++i) c += std::popcount(w[i]);
    return c;
  }
  /// Calls f(v) for every set bit, lowest first.
  template <class F>
  void each(F&& f) const {
    for (int i = 0; i < W; ++i) {
      for (std::uint64_t x = w[i]; x; x &= x - 1) f(static_cast<unsigned>(i * 64 + std::countr_zero(x)));
    }
  }
  /// a & ~b
  friend Word minus(const Word& a, const Word& b) {
    Word r;
    for (int i = 0; i < W; ++i) r.w[i] = a.w[i] & ~b.w[i];
    return r;
  }
  bool operator==(const Word& o) const {
    std::uint64_t diff = 0;
    for (int i = 0; i < W; ++i) diff |= w[i] ^ o.w[i];
    return diff == 0;
  }
  /// Order of the terms read as binary numbers, variable 0 least significant.
  bool operator<(const Word& o) const {
    for (int i = W - 1; i >= 0; --i) {
      if (w[i] != o.w[i]) return w[i] < o.w[i];
    }
    return false;
  }

  /// A key linear over the bits: the exclusive or of one random word per
  /// variable set. Flipping variable v changes the key by `flip_key(v)`, so
  /// the keys of a term's neighbours, and of every term of a cube, follow
  /// from one key at one operation each.
  std::uint64_t key() const;
  static std::uint64_t flip_key(unsigned var);
};

namespace detail {
struct KeyTables {
  std::uint64_t var[256];
  std::uint64_t byte[32][256];  // key of every value of byte b
  constexpr KeyTables() : var{}, byte{} {
    std::uint64_t x = 0x2545F4914F6CDD1Dull;
    for (auto& r : var) {
      x += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      r = z ^ (z >> 31);
    }
    // The key of a value is that of the value without its lowest set bit,
    // and that bit's.
    for (unsigned b = 0; b < 32; ++b) {
      for (unsigned value = 1; value < 256; ++value) {
        const unsigned low = static_cast<unsigned>(std::countr_zero(value));
        byte[b][value] = byte[b][value & (value - 1)] ^ var[b * 8 + low];
      }
    }
  }
};
// Made by the compiler: read-only data, nothing to build when the program
// starts, read without a guard on every flip.
inline constexpr KeyTables kKeyTables;
inline const KeyTables& key_tables() { return kKeyTables; }
}  // namespace detail

template <int W>
std::uint64_t Word<W>::key() const {
  const auto& t = detail::key_tables();
  std::uint64_t k = 0;
  for (int i = 0; i < W; ++i) {
    std::uint64_t word = w[i];
    for (unsigned b = 0; word != 0; ++b, word >>= 8) k ^= t.byte[i * 8 + static_cast<int>(b)][word & 0xFF];
  }
  return k;
}

template <int W>
std::uint64_t Word<W>::flip_key(unsigned var) {
  return detail::key_tables().var[var];
}

/// Number of bits set, inline also where the instruction set has no
/// population count (the library call would cost more than the lookups it
/// serves).
inline unsigned popcount64(std::uint64_t x) {
#ifdef __POPCNT__
  return static_cast<unsigned>(std::popcount(x));
#else
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
#endif
}

/// Spreads a linear key over the bits of a hash table's slot number.
inline std::uint64_t mix_key(std::uint64_t k) {
  k ^= k >> 31;
  k *= 0x94D049BB133111EBull;
  k ^= k >> 29;
  return k;
}

using Word1 = Word<1>;
using Word4 = Word<4>;

}  // namespace brevot
