// \brief `PlaCover`: PLA rows as packed multi-output cubes, and the
// single-output problems of a `Pla`'s outputs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "brevot/error.hpp"
#include "io/pla_access.hpp"
#include "model/algebra.hpp"

namespace brevot {

namespace {

[[noreturn]] void refuse(const char* function, const std::string& what) {
  throw Error(MessageId::call_refused, {function, what});
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '|';
}

// Input j of `c` as a single-output cube character.
char cube_char(const model::Word* c, unsigned j) {
  switch (model::input(c, j)) {
    case model::Value::zero:
      return '0';
    case model::Value::one:
      return '1';
    default:
      return 'X';
  }
}

Cube single_output_cube(const model::Shape& s, const model::Word* c) {
  std::string text(s.inputs, 'X');
  for (unsigned j = 0; j < s.inputs; ++j) text[j] = cube_char(c, j);
  return Cube(text);
}

// 2 to the number of free inputs of `c`, saturated.
std::uint64_t minterm_count(const model::Shape& s, const model::Word* c) {
  // free is the number of inputs without a literal, e.g. 5 inputs with 2 literals give 1 << 3 = 8;
  // from 63 free inputs up the count is clamped to the all-ones value, so checks against a limit
  // still treat the cube as too large.
  const unsigned free = s.inputs - model::literals(s, c);
  return free >= 63 ? ~std::uint64_t{0} : std::uint64_t{1} << free;
}

}  // namespace

PlaCover::PlaCover() : impl_(std::make_unique<Impl>()) {}
PlaCover::PlaCover(unsigned inputs, unsigned outputs) : impl_(std::make_unique<Impl>()) {
  impl_->set = model::CubeSet(model::Shape(inputs, outputs));
}
// The copy gets its own Impl built from the other's, so two covers never share one cube set.
PlaCover::PlaCover(const PlaCover& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// The source is left with no Impl; the accessors then report zero and `add` makes a new Impl.
PlaCover::PlaCover(PlaCover&& other) noexcept : impl_(std::move(other.impl_)) {}
PlaCover& PlaCover::operator=(const PlaCover& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
PlaCover& PlaCover::operator=(PlaCover&& other) noexcept {
  impl_ = std::move(other.impl_);
  return *this;
}
PlaCover::~PlaCover() = default;

// A moved-from cover is empty again on first use.
unsigned PlaCover::inputs() const { return impl_ ? impl_->set.shape().inputs : 0; }
unsigned PlaCover::outputs() const { return impl_ ? impl_->set.shape().outputs : 0; }
std::size_t PlaCover::size() const { return impl_ ? impl_->set.size() : 0; }
std::size_t PlaCover::literals() const { return impl_ ? impl_->set.literals() : 0; }

std::string PlaCover::row(std::size_t i) const {
  // A moved-from cover has size 0, so every row index is refused.
  if (i >= size()) refuse("PlaCover::row", "no row " + std::to_string(i));
  return model::text(impl_->set.shape(), impl_->set[i]);
}

void PlaCover::add(std::string_view row) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  model::CubeSet& set = impl_->set;
  const model::Shape& s = set.shape();
  std::string chars;
  // Unlike the lexer's blanks, '\n' and '|' are dropped here too, so "01- 1" and "0\n1-1" give the
  // same characters.
  for (const char c : row)
    if (!is_blank(c)) chars += c;
  // With 3 inputs and 2 outputs, exactly 5 characters must be left once blanks are dropped.
  if (chars.size() != std::size_t{s.inputs} + s.outputs)
    refuse("PlaCover::add", "the row has " + std::to_string(chars.size()) + " characters, not " +
                                std::to_string(std::size_t{s.inputs} + s.outputs));
  std::vector<model::Word> cube(s.words, 0);
  for (unsigned j = 0; j < s.inputs; ++j) {
    const char c = chars[j];
    // On inputs, '4' reads as 1 and '2' as free; any other character is refused.
    const model::Value v = c == '0'               ? model::Value::zero
                           : c == '1' || c == '4' ? model::Value::one
                           : c == '-' || c == '2' ? model::Value::free
                                                  : model::Value::none;
    if (v == model::Value::none) refuse("PlaCover::add", "input " + std::to_string(j) + " is not 0, 1 or -");
    model::set_input(cube.data(), j, v);
  }
  for (unsigned k = 0; k < s.outputs; ++k) {
    const char c = chars[s.inputs + k];
    // On outputs, '1' and '4' set the output and '0' clears it, so for 3 inputs "01-40" feeds
    // output 0 but not output 1.
    if (c != '0' && c != '1' && c != '4')
      refuse("PlaCover::add", "output " + std::to_string(k) + " is not 0 or 1");
    model::set_output(s, cube.data(), k, c != '0');
  }
  set.add(cube.data());
}

std::string PlaCover::text() const {
  std::string out;
  // Each row ends with a newline; an empty cover gives an empty string.
  for (std::size_t i = 0; i < size(); ++i) out += row(i) + "\n";
  return out;
}

Cover PlaCover::output(unsigned k) const {
  // Rows that feed output k become single-output cubes in row order; repeated input parts are
  // kept.
  if (k >= outputs()) refuse("PlaCover::output", "no output " + std::to_string(k));
  const model::CubeSet& set = impl_->set;
  Cover cover{inputs(), {}};
  for (std::size_t i = 0; i < set.size(); ++i)
    if (model::output(set.shape(), set[i], k)) cover.cubes.push_back(single_output_cube(set.shape(), set[i]));
  return cover;
}

// Output t of the result is output ks[t] here, so ks may reorder or repeat outputs; e.g. with ks =
// {2, 0}, a row whose outputs read 011 becomes 10, and a row feeding neither output is dropped.
PlaCover PlaCover::select_outputs(const std::vector<unsigned>& ks) const {
  for (const unsigned k : ks)
    if (k >= outputs()) refuse("PlaCover::select_outputs", "no output " + std::to_string(k));
  const model::CubeSet& set = impl_->set;
  const model::Shape& from = set.shape();
  model::CubeSet out(model::Shape(from.inputs, static_cast<unsigned>(ks.size())));
  const model::Shape& to = out.shape();
  for (std::size_t i = 0; i < set.size(); ++i) {
    bool any = false;
    for (const unsigned k : ks) any = any || model::output(from, set[i], k);
    if (!any) continue;
    model::Word* c = out.add();
    // Only the input words are copied; each of the new row's outputs is then written true or
    // false.
    std::copy(set[i], set[i] + from.input_words, c);
    for (unsigned t = 0; t < ks.size(); ++t) model::set_output(to, c, t, model::output(from, set[i], ks[t]));
  }
  return pla_cover(std::move(out));
}

OutputJoin::OutputJoin(unsigned inputs, unsigned outputs)
    : rows_(model::Shape(inputs, outputs)), scratch_(rows_.shape().input_words) {}

void OutputJoin::feed(unsigned k) {
  const model::Shape& s = rows_.shape();
  // Each word of the input part is folded into h by xor and multiply; equal hashes are confirmed
  // word by word, since different input parts can share one.
  std::uint64_t h = 1469598103934665603ull;
  for (const model::Word w : scratch_) h = (h ^ w) * 1099511628211ull;
  for (auto [it, end] = row_of_.equal_range(h); it != end; ++it) {
    // The input part already has a row, which now also feeds output k, so rows stay in order of
    // first appearance and a repeated cube adds nothing.
    if (std::equal(scratch_.begin(), scratch_.end(), rows_[it->second])) {
      model::set_output(s, rows_[it->second], k, true);
      return;
    }
  }
  model::Word* row = rows_.add();
  std::copy(scratch_.begin(), scratch_.end(), row);
  // A new row's output words are cleared, so it feeds only output k until a later output finds the
  // same input part.
  std::fill(row + s.input_words, row + s.words, model::Word{0});
  model::set_output(s, row, k, true);
  row_of_.emplace(h, rows_.size() - 1);
}

void OutputJoin::add(unsigned k, const Cover& cover) {
  const unsigned inputs = rows_.shape().inputs;
  for (const Cube& cube : cover.cubes) {
    // A throw leaves the cubes already fed in place, from this cover and from earlier ones.
    if (cube.width() != inputs)
      throw Error(MessageId::row_width, {std::to_string(cube.width()), std::to_string(inputs)});
    const std::string& t = cube.text();
    for (unsigned j = 0; j < inputs; ++j) {
      // Any character other than '0' and '1' becomes free.
      model::set_input(scratch_.data(), j,
                       t[j] == '0'   ? model::Value::zero
                       : t[j] == '1' ? model::Value::one
                                     : model::Value::free);
    }
    feed(k);
  }
}

void OutputJoin::add(unsigned k, const model::CubeSet& set) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    // Only input words are taken, so `set`'s outputs play no part.
    std::copy(set[i], set[i] + scratch_.size(), scratch_.begin());
    feed(k);
  }
}

PlaCover join_outputs(unsigned inputs, const std::vector<Cover>& covers) {
  // covers[k] becomes output k; an empty cover leaves its output fed by no row.
  OutputJoin join(inputs, static_cast<unsigned>(covers.size()));
  for (unsigned k = 0; k < covers.size(); ++k) join.add(k, covers[k]);
  return join.take();
}

bool PlaCover::operator==(const PlaCover& other) const {
  // With no Impl on either side, only size and shape are compared, so a moved-from cover equals
  // any empty 0-by-0 cover.
  if (!impl_ || !other.impl_)
    return size() == other.size() && inputs() == other.inputs() && outputs() == other.outputs();
  return impl_->set == other.impl_->set;
}

Problem Pla::problem(unsigned k) const {
  if (k >= outputs) refuse("Pla::problem", "no output " + std::to_string(k));
  Problem p;
  p.n = inputs;
  p.name = outputs == 1 ? name : name + " output " + std::to_string(k);
  model::CubeSet on_k = model::output_function(cubes(on), k);
  model::CubeSet dc_k = model::output_function(cubes(dc), k);
  const model::Shape& s = on_k.shape();
  // Repeated rows are not more minterms: lists longer than a problem may be are
  // first freed of cubes that others contain.
  if (on_k.size() > kMaxMinterms) model::remove_contained(on_k);
  if (dc_k.size() > kMaxMinterms) model::remove_contained(dc_k);

  // A problem makes a minterm in both lists ON, a PLA a don't care: ON cubes
  // that meet DC are cut down to pieces of themselves that avoid it. A cube
  // over the minterm limit, and every cube once the pieces pass it, stays
  // whole: the problem is then past the heuristics' limits anyway, and
  // making those minterms ON still gives a correct cover.
  std::size_t pieces = 0;
  for (std::size_t i = 0; i < on_k.size(); ++i) {
    const model::Word* c = on_k[i];
    bool meets = false;
    // Intersections are tested only while the inputs, the pieces so far and this cube's minterms
    // are all within limits; otherwise `meets` stays false and the cube goes in whole.
    if (inputs <= kMaxVariables && pieces <= kMaxMinterms && minterm_count(s, c) <= kMaxMinterms) {
      for (std::size_t d = 0; d < dc_k.size() && !meets; ++d) meets = model::intersects(s, c, dc_k[d]);
    }
    if (!meets) {
      p.on.push_back(single_output_cube(s, c));
      continue;
    }
    model::CubeSet one(s);
    one.add(c);
    // The pieces are the parts of c outside every DC cube, e.g. c = 1-- against DC 11- leaves
    // pieces that cover 10-.
    const model::CubeSet rest = model::sharp(one, dc_k);
    for (std::size_t r = 0; r < rest.size(); ++r) p.on.push_back(single_output_cube(s, rest[r]));
    // Only pieces from sharps count, so one large sharp can carry `pieces` past the limit, and
    // every later cube then stays whole.
    pieces += rest.size();
  }
  p.dc.reserve(dc_k.size());
  for (std::size_t d = 0; d < dc_k.size(); ++d) p.dc.push_back(single_output_cube(s, dc_k[d]));
  return p;
}

}  // namespace brevot
