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
  bool operator==(const Word& o) const = default;
  /// Order of the terms read as binary numbers, variable 0 least significant.
  bool operator<(const Word& o) const {
    for (int i = W - 1; i >= 0; --i) {
      if (w[i] != o.w[i]) return w[i] < o.w[i];
    }
    return false;
  }

  std::uint64_t hash() const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < W; ++i) {
      std::uint64_t x = w[i] + h;
      x ^= x >> 30;
      x *= 0xBF58476D1CE4E5B9ull;
      x ^= x >> 27;
      x *= 0x94D049BB133111EBull;
      x ^= x >> 31;
      h = x + static_cast<std::uint64_t>(i);
    }
    return h;
  }
};

using Word1 = Word<1>;
using Word4 = Word<4>;

}  // namespace brevot
