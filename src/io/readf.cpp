#include "io/readf.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "model/packed_term.hpp"
#include "model/term_index.hpp"
#include "runtime/memory.hpp"

namespace brevot {

namespace {

constexpr std::size_t kMaxTerms = 65535;
// Characters a cube line may carry after its cube.
constexpr std::size_t kTrailing = kMaxTrailing;

// A number read from the start of a line as by atol, without wrapping:
// `digits` is false when no digit follows the optional blanks and sign;
// `end` is where the number (or the blanks and sign) ends.
struct LineNumber {
  bool digits = false;
  bool negative = false;
  std::uint64_t value = 0;  // saturates far above every limit
  std::size_t end = 0;
};

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

LineNumber read_number(std::string_view line) {
  LineNumber r;
  std::size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    r.negative = line[i] == '-';
    ++i;
  }
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    r.digits = true;
    r.value = std::min<std::uint64_t>(r.value * 10 + static_cast<unsigned>(line[i] - '0'), 1ull << 40);
    ++i;
  }
  r.end = i;
  return r;
}

[[noreturn]] void malformed(const ProblemReader& fp, const std::string& what) {
  throw Error(MessageId::malformed_problem, {fp.name, std::to_string(fp.line), what});
}

const char* list_name(int ondc) { return ondc == 0 ? "ON" : "DC"; }

// The count line of a list: a number with blanks and a sign allowed around
// it, or nothing but blanks (read as 0); at most 6 characters.
std::uint32_t read_count(ProblemReader& fp, int ondc) {
  std::string_view line;
  const std::string list = list_name(ondc);
  if (!fp.next_line(line)) malformed(fp, "the file ends before the " + list + " count");
  const LineNumber count = read_number(line);
  const bool only_blanks_after =
      std::all_of(line.begin() + static_cast<std::ptrdiff_t>(count.end), line.end(), is_blank);
  if (!only_blanks_after || (!count.digits && count.end > 0 && !is_blank(line[count.end - 1]))) {
    malformed(fp, "the " + list + " count is not a number");
  }
  if (line.size() > kMaxCountLine) {
    malformed(fp,
              "the " + list + " count line is longer than " + std::to_string(kMaxCountLine) + " characters");
  }
  if (count.negative && count.value != 0) malformed(fp, "the " + list + " count is negative");
  if (count.value > kMaxTerms) malformed(fp, "the " + list + " count is larger than 65535");
  return static_cast<std::uint32_t>(count.value);
}

// The terms a minterm array holds: a bitmap over all 2^n terms for terms
// of up to 20 variables, else a hash index.
template <int W>
class Presence {
 public:
  void reset(unsigned n, std::size_t expected) {
    bitmap_ = (W == 1 && n <= TermIndex<W>::dense_limit);
    if (bitmap_) {
      bits_.assign(((std::size_t{1} << n) + 63) / 64, 0);
    } else {
      index_.reset(n, expected);
    }
  }
  /// Whether insertions need the term's key.
  bool hashed() const { return !bitmap_; }
  /// Adds `t` (`key` = t.key() when hashed); true when it was not there.
  bool insert(const Word<W>& t, std::uint64_t key) {
    if (bitmap_) {
      std::uint64_t& word = bits_[t.w[0] >> 6];
      const std::uint64_t bit = std::uint64_t{1} << (t.w[0] & 63);
      if (word & bit) return false;
      word |= bit;
      return true;
    }
    return index_.insert_new(t, key);
  }

 private:
  bool bitmap_ = true;
  TrackedBuffer<std::uint64_t> bits_;
  TermIndex<W> index_;
};

// Cubes of eight or more X positions seen to add no minterm: another copy
// of one of them is passed over without expanding it again (copies of
// smaller cubes cost little to expand, and are not worth the memory).
template <int W>
class CubeMemo {
 public:
  static constexpr std::size_t min_x = 8;

  bool contains(const Word<W>& base, const Word<W>& xmask) const {
    if (entries_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(base, xmask) & mask;; i = (i + 1) & mask) {
      const std::uint32_t e = slots_[i];
      if (e == 0) return false;
      if (entries_[e - 1].base == base && entries_[e - 1].xmask == xmask) return true;
    }
  }

  void insert(const Word<W>& base, const Word<W>& xmask) {
    if ((entries_.size() + 1) * 2 > slots_.size()) {
      TrackedBuffer<std::uint32_t> old;
      old.swap(slots_);
      slots_.assign(std::max<std::size_t>(16, old.size() * 2), 0);
      for (std::uint32_t e = 1; e <= entries_.size(); ++e) place(e);
    }
    entries_.push_back(Entry{base, xmask});
    place(static_cast<std::uint32_t>(entries_.size()));
  }

 private:
  struct Entry {
    Word<W> base;
    Word<W> xmask;
  };
  static std::uint64_t hash(const Word<W>& base, const Word<W>& xmask) {
    return mix_key(base.key() ^ (xmask.key() * 0x9E3779B97F4A7C15ull));
  }
  void place(std::uint32_t e) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash(entries_[e - 1].base, entries_[e - 1].xmask) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = e;
  }

  TrackedBuffer<std::uint32_t> slots_;  // entry number + 1, 0 when empty
  TrackedBuffer<Entry> entries_;
};

// One pass over a cube list, with terms held in W words: the cubes, given
// as bit masks of their 1 and X positions, expanded into the minterm array.
template <int W>
class Pass {
 public:
  Pass(Block& a, int ondc, unsigned n, std::uint32_t mlast)
      : a_(a), ondc_(ondc), n_(n), nspm_(nspm_for(n)), mlast_(mlast), m_(mlast) {}

  /// Before the first of `cu` > 0 cubes.
  void begin() {
    alloc_point(MessageId::alloc_readf_cube);
    alloc_point(MessageId::alloc_readf_x_list);
    alloc_point(MessageId::alloc_readf_cube_chars);
    alloc_point(MessageId::alloc_readf_base_term);
    present_.reset(n_, std::max<std::size_t>(m_ + 64, 1024));
    for (std::uint32_t i = 0; i < m_; ++i) {
      const Word<W> t = Word<W>::load(a_.term(i), nspm_);
      present_.insert(t, key_of(t));
    }
    px_.reserve(n_);
  }

  /// Adds the minterms of one cube; true when it has X in every position
  /// (the pass ends: `a_` is then the one-cube array).
  bool add_cube(const Word<W>& base, const Word<W>& xmask) {
    px_.clear();
    for (int i = 0; i < W; ++i) {
      for (std::uint64_t m = xmask.w[i]; m != 0; m &= m - 1) {
        px_.push_back(static_cast<unsigned>(i * 64 + std::countr_zero(m)));
      }
    }
    if (px_.size() == n_) {
      make_all_x();
      return true;
    }
    if (overflow_) return false;  // the limit message follows the list
    if (px_.empty()) {
      if (add(base, key_of(base))) alloc_point(MessageId::alloc_readf_grow_single);
      return false;
    }
    if (px_.size() >= 16) {  // 65536 or more distinct minterms in one cube
      overflow_ = true;
      return false;
    }
    const bool remembered = px_.size() >= CubeMemo<W>::min_x;
    if (remembered) {
      if (memo_.contains(base, xmask)) {  // every minterm is present already
        alloc_point(MessageId::alloc_readf_hold);
        return false;
      }
    }
    std::uint64_t key = key_of(base);
    bool added = add(base, key);
    if (added) alloc_point(MessageId::alloc_readf_grow_base);
    alloc_point(MessageId::alloc_readf_hold);
    // The minterms in increasing order of their X bits, each from the one
    // before by flipping the bits its count changes.
    const std::uint32_t terms = std::uint32_t{1} << px_.size();
    Word<W> hold = base;
    const bool hashed = present_.hashed();
    for (std::uint32_t t = 1; t < terms && !overflow_; ++t) {
      for (std::uint32_t bits = t ^ (t - 1); bits != 0; bits &= bits - 1) {
        const unsigned v = px_[static_cast<unsigned>(std::countr_zero(bits))];
        hold.flip(v);
        if (hashed) key ^= Word<W>::flip_key(v);
      }
      if (add(hold, key)) {
        added = true;
        alloc_point(MessageId::alloc_readf_grow_expanded);
      }
    }
    if (remembered && !added && !overflow_) memo_.insert(base, xmask);
    return false;
  }

  /// After the last cube: raises the limit message or sets the count.
  void finish() {
    if (overflow_) throw Error(MessageId::too_many_minterms);
    a_.set_count(static_cast<std::uint16_t>(m_));
  }

 private:
  std::uint64_t key_of(const Word<W>& t) const { return present_.hashed() ? t.key() : 0; }

  // Adds candidate minterm `t` (`key` = key_of(t)); true when it was new.
  bool add(const Word<W>& t, std::uint64_t key) {
    sample_memory();  // every candidate minterm is a membership test
    if (!present_.insert(t, key)) return false;
    if (m_ >= kMaxTerms) {  // the limit message follows the list; nothing more is stored
      overflow_ = true;
      return false;
    }
    a_.resize(4 + (std::size_t{m_} + 1) * nspm_);
    t.store(a_.term(m_), nspm_);
    ++m_;
    return true;
  }

  void make_all_x() {
    const char mark = (ondc_ == 1 && mlast_ == 0) ? '-' : 'X';
    Block s(4 + n_);
    s.set_n(static_cast<std::uint8_t>(n_));
    s.set_count(1);
    s[3] = 0;
    std::fill(s.data() + 4, s.data() + 4 + n_, static_cast<std::uint8_t>(mark));
    a_ = std::move(s);
  }

  Block& a_;
  int ondc_;
  unsigned n_;
  unsigned nspm_;
  std::uint32_t mlast_;
  std::uint32_t m_;
  bool overflow_ = false;
  std::vector<unsigned> px_;
  Presence<W> present_;
  CubeMemo<W> memo_;
};

// Reads the count line and the cube lines of one list of `fp` into `pass`;
// true when a cube of all X ended it.
template <int W>
bool read_list(ProblemReader& fp, Pass<W>& pass, int ondc, unsigned n) {
  alloc_point(MessageId::alloc_readf_count);
  const std::uint32_t cu = read_count(fp, ondc);
  if (cu == 0) {
    pass.finish();
    return false;
  }
  pass.begin();
  std::string_view line;
  for (std::uint32_t k = 1; k <= cu; ++k) {
    if (!fp.next_line(line)) {
      malformed(fp, "the file ends before cube " + std::to_string(k) + " of the " + list_name(ondc) +
                        " list (" + std::to_string(cu) + " cubes announced)");
    }
    if (line.size() < n) {
      malformed(fp, "the cube has " + std::to_string(line.size()) + " characters, " + std::to_string(n) +
                        " expected");
    }
    if (line.size() > n + kTrailing) {
      malformed(fp, "more than " + std::to_string(kTrailing) + " characters follow the cube");
    }
    // Character 1 of the line is variable n - 1, character n is variable 0.
    // Without a branch per character: the 1 and X positions as bit masks.
    Word<W> base;
    Word<W> xmask;
    bool bad = false;
    for (unsigned v = 0; v < n; ++v) {
      const auto ch = static_cast<unsigned char>(line[n - 1 - v]);
      const bool one = ch == '1';
      const bool x = (ch | 0x20u) == 'x';
      bad |= !(one || x || ch == '0');
      base.w[v >> 6] |= std::uint64_t{one} << (v & 63);
      xmask.w[v >> 6] |= std::uint64_t{x} << (v & 63);
    }
    if (bad) {
      for (unsigned v = 0; v < n; ++v) {
        const char ch = line[n - 1 - v];
        if (ch != '0' && ch != '1' && ch != 'X' && ch != 'x') {
          malformed(fp, "character " + std::to_string(n - v) + " of the cube is not 0, 1, X or x");
        }
      }
    }
    if (fp.cubes[ondc] != nullptr) fp.cubes[ondc]->emplace_back(line.substr(0, n));
    if (pass.add_cube(base, xmask)) return true;
  }
  pass.finish();
  return false;
}

// The same for a list of cube values (checked in shape by the caller). A
// list longer than a count line can announce fails as the problem file
// holding it would.
template <int W>
bool expand_list(const std::vector<Cube>& cubes, Pass<W>& pass, int ondc, unsigned n, const std::string& name,
                 std::uint64_t count_line) {
  alloc_point(MessageId::alloc_readf_count);
  if (cubes.size() > kMaxTerms) {
    throw Error(MessageId::malformed_problem,
                {name, std::to_string(count_line),
                 std::string("the ") + list_name(ondc) + " count is larger than 65535"});
  }
  if (cubes.empty()) {
    pass.finish();
    return false;
  }
  pass.begin();
  for (const Cube& cube : cubes) {
    Word<W> base;
    Word<W> xmask;
    for (unsigned v = 0; v < n; ++v) {
      const char ch = cube.at(v);
      base.w[v >> 6] |= std::uint64_t{ch == '1'} << (v & 63);
      xmask.w[v >> 6] |= std::uint64_t{ch == 'X'} << (v & 63);
    }
    if (pass.add_cube(base, xmask)) return true;
  }
  pass.finish();
  return false;
}

// A new, empty minterm array of n variables.
Block new_array(unsigned n) {
  alloc_point(MessageId::alloc_readf_array);
  Block a(4);
  a.set_n(static_cast<std::uint8_t>(n));
  a.set_count(0);
  a.set_nspm(nspm_for(n));
  return a;
}

}  // namespace

ProblemReader::ProblemReader(std::string_view text, std::string name) : name(std::move(name)), text_(text) {}

ProblemReader::ProblemReader(std::istream& in, std::string name)
    : name(std::move(name)), owned_(read_problem_text(in, this->name)), text_(owned_) {}

bool ProblemReader::next_line(std::string_view& text) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  const std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
  if (end == std::string_view::npos) end = text_.size();
  text = text_.substr(pos_, end - pos_);
  pos_ = next;
  ++line;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return true;
}

bool ProblemReader::next_line(std::string& text) {
  std::string_view view;
  if (!next_line(view)) return false;
  text.assign(view);
  return true;
}

namespace {

// One list of `fp` into `a` (a new array for the ON list); true when a cube
// of all X ended it.
bool read_pass(ProblemReader& fp, Block& a, int ondc) {
  unsigned n = 0;
  std::uint32_t mlast = 0;
  if (ondc == 0) {
    alloc_point(MessageId::alloc_readf_variables);
    std::string_view line;
    for (;;) {
      if (!fp.next_line(line)) {
        malformed(fp, "the file ends before the number of variables");
      }
      if (fp.offset() > kMaxHeadBytes) {
        malformed(fp, "the number of variables does not come within the first " +
                          std::to_string(kMaxHeadBytes) + " bytes");
      }
      const LineNumber v = read_number(line);
      if (v.value == 0) continue;  // blank lines and lines reading 0 come before it
      if (v.negative) malformed(fp, "the number of variables is negative");
      if (v.value > 255) throw Error(MessageId::too_many_variables);
      n = static_cast<unsigned>(v.value);
      break;
    }
    a = new_array(n);
  } else {
    n = a.n();
    mlast = a.count();
  }
  if (nspm_for(n) <= 8) {
    Pass<1> pass(a, ondc, n, mlast);
    return read_list(fp, pass, ondc, n);
  }
  Pass<4> pass(a, ondc, n, mlast);
  return read_list(fp, pass, ondc, n);
}

// One list of `problem` as `read_pass` reads it from the problem's file.
bool expand_pass(const Problem& problem, Block& a, int ondc) {
  const unsigned n = problem.n;
  std::uint32_t mlast = 0;
  if (ondc == 0) {
    alloc_point(MessageId::alloc_readf_variables);
    if (n > 255) throw Error(MessageId::too_many_variables);
    a = new_array(n);
  } else {
    mlast = a.count();
  }
  const std::vector<Cube>& cubes = ondc == 0 ? problem.on : problem.dc;
  const std::string name = problem.name.empty() ? std::string("problem") : problem.name;
  // The line of the count in the problem's file: after the number of variables (and the ON list).
  const std::uint64_t count_line = ondc == 0 ? 2 : 3 + problem.on.size();
  if (nspm_for(n) <= 8) {
    Pass<1> pass(a, ondc, n, mlast);
    return expand_list(cubes, pass, ondc, n, name, count_line);
  }
  Pass<4> pass(a, ondc, n, mlast);
  return expand_list(cubes, pass, ondc, n, name, count_line);
}

// Both lists: the ON pass, a copy of its array as the ON array, the DC pass.
template <class ReadPass>
Minterms both_lists(ReadPass&& read) {
  Minterms m;
  Block a;
  const bool on_all_x = read(a, 0);
  m.n = a.n();
  if (on_all_x) {
    m.all_x = Minterms::AllX::in_on;
    return m;
  }
  alloc_point(MessageId::alloc_copy_on);
  m.on = in_alloc_region(MessageId::alloc_copy_on, [&] { return copy_counted_terms(a); });
  if (read(a, 1)) {
    m.all_x = Minterms::AllX::in_dc;
    return m;
  }
  m.ondc = std::move(a);
  return m;
}

}  // namespace

Block readf(ProblemReader& fp, Block a, int ondc) {
  read_pass(fp, a, ondc);
  return a;
}

Minterms read_minterms(ProblemReader& fp) {
  // A cube of all X leaves a cube array, the only block with header byte 3 = 0.
  return both_lists([&](Block& a, int ondc) {
    a = readf(fp, std::move(a), ondc);
    return a.nspm() == 0;
  });
}

Minterms expand_minterms(const Problem& problem) {
  return both_lists([&](Block& a, int ondc) { return expand_pass(problem, a, ondc); });
}

}  // namespace brevot
