/*
 * Implements the packed multi-output cube operations and CubeSet, which holds its cubes end to end
 * in one word array. Shape builds the universe mask full_, which is_empty, distance and text rely
 * on to tell input fields from unused bits. CubeSet keeps data_ and count_ in step: add, append,
 * keep_if and swap_remove each change both, so size() needs no division.
 */
#include "model/cube_set.hpp"

#include <algorithm>
#include <stdexcept>

#include "model/cube_words.hpp"

namespace brevot::model {

Shape::Shape(unsigned inputs, unsigned outputs)
    : inputs(inputs),
      outputs(outputs),
      input_words((inputs + 31) / 32),
      words((inputs + 31) / 32 + (outputs + 63) / 64),
      full_(words, 0) {
  // Both bits of each input's field are set, so the universe has every input free (11); bits past
  // the last input stay 0.
  for (unsigned j = 0; j < inputs; ++j) full_[j >> 5] |= Word{3} << (2 * (j & 31));
  for (unsigned k = 0; k < outputs; ++k) full_[input_words + (k >> 6)] |= Word{1} << (k & 63);
}

void set_universe(const Shape& s, Word* c) { std::copy(s.full().begin(), s.full().end(), c); }

bool is_empty(const Shape& s, const Word* c) {
  for (unsigned i = 0; i < s.input_words; ++i)
    if (detail::valued(c[i]) != detail::low_half(s.full(i))) return true;
  // With no outputs, only the input part can make a cube empty.
  if (s.outputs == 0) return false;
  Word any = 0;
  for (unsigned i = s.input_words; i < s.words; ++i) any |= c[i];
  return any == 0;
}

unsigned distance(const Shape& s, const Word* a, const Word* b) {
  unsigned d = 0;
  for (unsigned i = 0; i < s.input_words; ++i)
    d += detail::bits(detail::low_half(s.full(i)) & ~detail::valued(a[i] & b[i]));
  if (s.outputs == 0) return d;
  Word any = 0;
  for (unsigned i = s.input_words; i < s.words; ++i) any |= a[i] & b[i];
  // Sharing no output adds one more, so cubes that meet on every input but share no output are at
  // distance 1.
  return d + (any == 0 ? 1 : 0);
}

unsigned literals(const Shape& s, const Word* c) {
  unsigned n = 0;
  // Only 01 and 10 count; free (11) and empty (00) fields add nothing.
  for (unsigned i = 0; i < s.input_words; ++i) n += detail::bits(detail::fixed(c[i]));
  return n;
}

unsigned output_count(const Shape& s, const Word* c) {
  unsigned n = 0;
  for (unsigned i = s.input_words; i < s.words; ++i) n += detail::bits(c[i]);
  return n;
}

std::string text(const Shape& s, const Word* c) {
  // Indexed by the Value number: none shows '?', zero '0', one '1', free '-'.
  static constexpr char kInput[4] = {'?', '0', '1', '-'};
  std::string t;
  t.reserve(s.inputs + 1 + s.outputs);
  for (unsigned j = 0; j < s.inputs; ++j) t += kInput[static_cast<unsigned>(input(c, j))];
  if (s.outputs > 0) {
    t += ' ';
    for (unsigned k = 0; k < s.outputs; ++k) t += output(s, c, k) ? '1' : '0';
  }
  return t;
}

void CubeSet::add(const Word* c) {
  data_.insert(data_.end(), c, c + shape_.words);
  ++count_;
}

void CubeSet::append(const CubeSet& other) {
  if (!(other.shape_ == shape_)) throw std::invalid_argument("CubeSet::append: shapes differ");
  data_.insert(data_.end(), other.data_.begin(), other.data_.end());
  count_ += other.count_;
}

void CubeSet::add(std::string_view inputs_text, std::string_view outputs_text) {
  if (inputs_text.size() != shape_.inputs)
    throw std::invalid_argument("cube has " + std::to_string(inputs_text.size()) + " inputs, expected " +
                                std::to_string(shape_.inputs));
  // An empty output part passes this check and sets every output below.
  if (!outputs_text.empty() && outputs_text.size() != shape_.outputs)
    throw std::invalid_argument("cube has " + std::to_string(outputs_text.size()) + " outputs, expected " +
                                std::to_string(shape_.outputs));
  std::vector<Word> c(shape_.words, 0);
  for (unsigned j = 0; j < shape_.inputs; ++j) {
    Value v;
    switch (inputs_text[j]) {
      case '0':
        v = Value::zero;
        break;
      case '1':
      case '4':
        v = Value::one;
        break;
      case '-':
      case '2':
        v = Value::free;
        break;
      default:
        throw std::invalid_argument(std::string("bad input character '") + inputs_text[j] + "'");
    }
    set_input(c.data(), j, v);
  }
  for (unsigned k = 0; k < shape_.outputs; ++k)
    if (outputs_text.empty() || outputs_text[k] == '1' || outputs_text[k] == '4')
      set_output(shape_, c.data(), k, true);
  add(c.data());
}

// Stable compaction in place: a kept cube moves down only after an earlier one was dropped; keep
// needs one entry per cube.
void CubeSet::keep_if(const std::vector<char>& keep) {
  const unsigned w = shape_.words;
  std::size_t to = 0;
  const std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    if (to != i) std::copy_n(data_.data() + i * w, w, data_.data() + to * w);
    ++to;
  }
  data_.resize(to * w);
  count_ = to;
}

void CubeSet::swap_remove(std::size_t i) {
  const unsigned w = shape_.words;
  // The set must hold a cube here, since last is size() - 1; moving the last cube into slot i
  // changes the order.
  const std::size_t last = size() - 1;
  if (i != last) std::copy_n(data_.data() + last * w, w, data_.data() + i * w);
  data_.resize(last * w);
  count_ = last;
}

std::size_t CubeSet::literals() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < size(); ++i) n += model::literals(shape_, (*this)[i]);
  return n;
}

std::string CubeSet::text() const {
  std::string t;
  for (std::size_t i = 0; i < size(); ++i) {
    t += model::text(shape_, (*this)[i]);
    t += '\n';
  }
  return t;
}

}  // namespace brevot::model
