// \brief Multi-output cubes packed in 64-bit words, and sets of them.
//
// A cube over `inputs` binary inputs and `outputs` outputs is held in
// positional notation, `Shape::words` words per cube:
//
//   input j   bits 2(j mod 32) and 2(j mod 32) + 1 of word j / 32:
//             01 the input is 0, 10 the input is 1, 11 free ('-'),
//             00 no value at all (the cube is empty)
//   output k  bit k mod 64 of word input_words + k / 64: the cube is part
//             of output k's cover
//
// Input j is the j-th character of a PLA row (j = 0 leftmost), which is
// variable inputs - 1 - j of the written single-output cubes. Unused bits of
// the last input word and of the last output word are always 0, so words
// compare, hash and count as they stand.
//
// A cube is empty when one of its inputs has no value or it feeds no output
// (for a shape with outputs). Containment is bitwise inclusion, intersection
// is bitwise and: the set operations are word loops with no branch per input.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevot::model {

using Word = std::uint64_t;

/// The space of a set of cubes.
struct Shape {
  unsigned inputs = 0;
  unsigned outputs = 0;
  unsigned input_words = 0;  ///< (inputs + 31) / 32
  unsigned words = 0;        ///< input_words + (outputs + 63) / 64

  Shape() = default;
  Shape(unsigned inputs, unsigned outputs);

  /// The bits that are set in the universe cube, word by word.
  const std::vector<Word>& full() const { return full_; }
  /// Word i of the universe cube.
  Word full(unsigned i) const { return full_[i]; }
  bool operator==(const Shape& o) const { return inputs == o.inputs && outputs == o.outputs; }

 private:
  std::vector<Word> full_;
};

/// An input's value in a cube.
enum class Value : unsigned { none = 0, zero = 1, one = 2, free = 3 };

// --- One cube: `const Word*` of `shape.words` words. ---

inline Value input(const Word* c, unsigned j) {
  return static_cast<Value>((c[j >> 5] >> (2 * (j & 31))) & 3u);
}
inline void set_input(Word* c, unsigned j, Value v) {
  const unsigned shift = 2 * (j & 31);
  c[j >> 5] = (c[j >> 5] & ~(Word{3} << shift)) | (Word{static_cast<unsigned>(v)} << shift);
}
inline bool output(const Shape& s, const Word* c, unsigned k) {
  return (c[s.input_words + (k >> 6)] >> (k & 63)) & 1u;
}
inline void set_output(const Shape& s, Word* c, unsigned k, bool on) {
  Word& w = c[s.input_words + (k >> 6)];
  const Word bit = Word{1} << (k & 63);
  w = on ? (w | bit) : (w & ~bit);
}

/// Sets `c` to the universe: every input free, every output.
void set_universe(const Shape& s, Word* c);
/// True when `c` holds no minterm of any output.
bool is_empty(const Shape& s, const Word* c);
/// True when every minterm (and output) of `b` lies in `a`.
inline bool contains(const Shape& s, const Word* a, const Word* b) {
  Word acc = 0;
  for (unsigned i = 0; i < s.words; ++i) acc |= b[i] & ~a[i];
  return acc == 0;
}
/// out = a ∩ b (may be empty; `out` may be `a` or `b`).
inline void intersect(const Shape& s, const Word* a, const Word* b, Word* out) {
  for (unsigned i = 0; i < s.words; ++i) out[i] = a[i] & b[i];
}
/// True when `a` and `b` share a minterm of some output.
inline bool intersects(const Shape& s, const Word* a, const Word* b) {
  // An input field of a ∩ b with no value shows as 00: its low bit and
  // high bit both clear.
  constexpr Word low = 0x5555555555555555ull;
  for (unsigned i = 0; i < s.input_words; ++i) {
    const Word x = a[i] & b[i];
    if (((x | (x >> 1)) & low) != (s.full(i) & low)) return false;
  }
  if (s.outputs == 0) return true;
  Word any = 0;
  for (unsigned i = s.input_words; i < s.words; ++i) any |= a[i] & b[i];
  return any != 0;
}
/// The number of inputs where `a` and `b` have no common value, plus 1 when
/// they share no output: 0 means they intersect, 1 that their consensus is a cube.
unsigned distance(const Shape& s, const Word* a, const Word* b);
/// out = the smallest cube holding `a` and `b`.
inline void supercube(const Shape& s, const Word* a, const Word* b, Word* out) {
  for (unsigned i = 0; i < s.words; ++i) out[i] = a[i] | b[i];
}
/// The number of inputs `c` fixes to 0 or 1.
unsigned literals(const Shape& s, const Word* c);
/// The number of outputs `c` feeds.
unsigned output_count(const Shape& s, const Word* c);
inline bool equal(const Shape& s, const Word* a, const Word* b) {
  for (unsigned i = 0; i < s.words; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

/// A cube as PLA text: the input part ('0', '1', '-', '?' for no value),
/// then, when the shape has outputs, a blank and the output part ('1' or '0').
std::string text(const Shape& s, const Word* c);

// --- Sets of cubes. ---

/// A list of cubes of one shape, held in one array (`shape().words` words a
/// cube). Order is kept; duplicates are allowed unless an operation says
/// otherwise.
class CubeSet {
 public:
  /// No cube (an index that is never one).
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  CubeSet() = default;
  explicit CubeSet(Shape shape) : shape_(std::move(shape)) {}

  const Shape& shape() const { return shape_; }
  std::size_t size() const { return shape_.words == 0 ? 0 : count_; }
  bool empty() const { return data_.empty(); }

  Word* operator[](std::size_t i) { return data_.data() + i * shape_.words; }
  const Word* operator[](std::size_t i) const { return data_.data() + i * shape_.words; }

  /// Appends a cube with every bit 0 and returns it.
  Word* add() {
    const std::size_t at = data_.size();
    data_.resize(at + shape_.words);
    ++count_;
    return data_.data() + at;
  }
  /// Appends a copy of `c` (a cube of this shape).
  void add(const Word* c);
  /// Appends every cube of `other` (same shape).
  void append(const CubeSet& other);
  /// Appends the cube written as `inputs_text` (one of 0 1 - per input;
  /// 2 and 4 also read as - and 1) feeding the outputs where `outputs_text`
  /// has '1' (or '4'); an empty `outputs_text` means every output.
  void add(std::string_view inputs_text, std::string_view outputs_text = {});

  void reserve(std::size_t cubes) { data_.reserve(cubes * shape_.words); }
  void clear() { data_.clear(), count_ = 0; }
  /// Keeps the cubes i with keep[i] != 0, in order.
  void keep_if(const std::vector<char>& keep);
  /// Removes cube i by moving the last cube into its place.
  void swap_remove(std::size_t i);

  std::span<Word> words() { return data_; }
  std::span<const Word> words() const { return data_; }

  /// Input literals summed over the cubes.
  std::size_t literals() const;
  /// One line per cube, as `text`.
  std::string text() const;

  bool operator==(const CubeSet& o) const { return shape_ == o.shape_ && data_ == o.data_; }

 private:
  Shape shape_;
  std::vector<Word> data_;
  std::size_t count_ = 0;  // cubes held: data_.size() / shape_.words, without a division
};

}  // namespace brevot::model
