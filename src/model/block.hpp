// \brief The heap blocks every part of the program shares.
//
// Each block starts with a 4-byte header, then its elements back to back:
//
//   byte | minterm array | neighbour list | cube minterm set | cube array
//   -----+---------------+----------------+------------------+-------------------
//   0    | n             | n              | n                | n
//   1    | m, low byte   | k neighbours   | x (X positions)  | cubes, low byte
//   2    | m, high byte  | 0              | not written      | cubes, high byte
//   3    | nspm          | nspm           | nspm             | 0 from the reader
//   4..  | m terms       | k + 1 terms    | 2^x terms        | cubes, n chars each
//
// A packed term is nspm = (n + 7) / 8 bytes, variable i at bit (i mod 8) of
// byte (i div 8); bits above variable n - 1 are 0. A cube string holds
// character i for variable i ("0", "1", "X"); text shows variable n - 1 first.
// Term sets passed to `cpt` and `reduce` use bytes 1-2 as the index of their
// last term.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/memory.hpp"

namespace brevot {

using Bytes = std::vector<std::uint8_t, TrackedAllocator<std::uint8_t>>;

/// Bytes of one packed term of `n` variables.
constexpr std::uint8_t nspm_for(unsigned n) { return static_cast<std::uint8_t>((n + 7) / 8); }

/// A heap block with the 4-byte header.
class Block {
 public:
  Block() = default;
  explicit Block(std::size_t size) : bytes_(size, 0) {}

  std::size_t size() const { return bytes_.size(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  void resize(std::size_t size) { bytes_.resize(size); }

  std::uint8_t n() const { return bytes_[0]; }
  std::uint16_t count() const { return static_cast<std::uint16_t>(bytes_[1] | bytes_[2] << 8); }
  std::uint8_t nspm() const { return bytes_[3]; }
  void set_n(std::uint8_t n) { (*this)[0] = n; }
  void set_count(std::uint16_t c) {
    (*this)[1] = static_cast<std::uint8_t>(c & 0xFF);
    (*this)[2] = static_cast<std::uint8_t>(c >> 8);
  }
  void set_nspm(std::uint8_t s) { (*this)[3] = s; }

  /// Packed term i (minterm arrays, neighbour lists, cube minterm sets).
  const std::uint8_t* term(std::size_t i) const { return data() + 4 + i * nspm(); }
  std::uint8_t* term(std::size_t i) { return data() + 4 + i * nspm(); }
  /// Cube i of a cube array (n characters, variable 0 first).
  std::string_view cube(std::size_t i) const {
    return {reinterpret_cast<const char*>(data()) + 4 + i * n(), n()};
  }

  /// Number of whole packed terms stored behind the header.
  std::size_t stored_terms() const { return nspm() == 0 ? 0 : (size() - 4) / nspm(); }

 private:
  Bytes bytes_;
};

/// Writes a packed term of `n` variables, variable n - 1 first.
std::string term_text(const std::uint8_t* term, unsigned n);
/// A stored cube string (variable 0 first) in text order, and back.
std::string reversed(std::string_view cube);

/// A new minterm array holding the header and the counted terms of `a`, with
/// no spare room (the ON array is this copy of the array after the ON pass).
Block copy_counted_terms(const Block& a);

/// Number of cubes of a cube array (bytes 1-2).
inline std::uint16_t ncubes(const Block& a) { return a.count(); }

}  // namespace brevot
