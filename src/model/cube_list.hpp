// \brief Lists of cubes as bit masks, with the disjoint sharp and the
// complement that PLA reading needs (ON minus DC, DC as what ON and OFF leave).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevot {

/// Cubes over `width` positions. Position p is character p of a cube's
/// written form; each cube keeps a word array of fixed positions and one of
/// their values.
class CubeList {
 public:
  /// An empty list over `width` positions (at least 1).
  explicit CubeList(unsigned width) : width_(width), words_((width + 63) / 64) {}

  unsigned width() const { return width_; }
  std::size_t size() const { return data_.size() / (2 * words_); }
  bool empty() const { return size() == 0; }

  /// Appends a cube from its written form: '0', '1', and '-' or 'X' for a free position.
  void push(std::string_view text);
  /// Appends the cube of no fixed position.
  void push_universe();
  /// Written form of cube `i` with free positions as `free`.
  std::string text(std::size_t i, char free = 'X') const;

  /// Appends every cube of `other` (same width).
  void append(const CubeList& other);

 private:
  friend CubeList sharp(const CubeList& f, const CubeList& g, std::uint64_t limit);
  friend CubeList complement(const CubeList& f, std::uint64_t limit);
  friend void complement_into(const CubeList& f, CubeList& result, std::uint64_t& budget, unsigned above);

  const std::uint64_t* care(std::size_t i) const { return &data_[2 * words_ * i]; }
  const std::uint64_t* value(std::size_t i) const { return &data_[2 * words_ * i + words_]; }
  void push_raw(const std::uint64_t* care, const std::uint64_t* value);

  unsigned width_;
  std::size_t words_;
  std::vector<std::uint64_t> data_;
};

/// Every minterm of `f` outside `g`: each cube of `f`, in order, is replaced
/// by disjoint pieces of itself that avoid `g` (unchanged when it avoids `g`).
/// A cube of `f` with more than `limit` minterms is kept whole.
CubeList sharp(const CubeList& f, const CubeList& g, std::uint64_t limit = ~std::uint64_t{0});

/// Disjoint cubes covering exactly the minterms outside `f`, or, once more
/// than `limit` minterms have been produced, only the first of them.
CubeList complement(const CubeList& f, std::uint64_t limit = ~std::uint64_t{0});

}  // namespace brevot
