/*
 * Removes from a term set `b` every term that also appears among terms 0 to last of `c`, returning
 * the shrunken set with a tracked position adjusted for the removals. Both paths remove at the
 * same current indices in the order of c's terms and pass one allocation point per removal, so
 * results and failing points agree; the hashed path falls back to the search when `b` holds a term
 * twice.
 */
#include "primitives/reduce.hpp"

#include <cassert>
#include <cstring>
#include <string_view>
#include <vector>

#include "primitives/point.hpp"
#include "runtime/memory.hpp"

namespace brevot {

namespace {

// Note the blank before the line end.
const Message kShrink = primitive_point("Out of memory -- REDUCE, *b\nProgram terminated - 1 \n");

// Sets with at most this many terms are looked up by a plain search of `b`.
constexpr std::uint32_t kSearchLimit = 8;

// The tracked position, moved by one removal at index j.
struct Tracker {
  // Index of the tracked term in `b`; samepos records that a removal landed on it.
  std::int64_t pos;
  bool samepos = false;

  void removed(std::int64_t j) {
    if (j < pos) --pos;
    // Compared after the decrement: with pos 5, a removal at 4 makes pos 4 and sets samepos, and
    // one at 5 sets samepos alone.
    if (j == pos) samepos = true;
  }
  std::int32_t adjusted() const { return static_cast<std::int32_t>(samepos ? pos - 1 : pos); }
};

std::uint64_t hash_term(const std::uint8_t* t, unsigned nspm) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (unsigned off = 0; off < nspm; off += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, t + off, nspm - off < 8 ? nspm - off : 8);
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  return h;
}

// Counts of removed terms by original index, with prefix sums.
class RemovedCount {
 public:
  // Fenwick tree, 1-based: tree_[i] sums a range ending at i, and `i & (~i + 1)` is the lowest set
  // bit of i.
  explicit RemovedCount(std::size_t size) : tree_(size + 1, 0) {}
  void add(std::size_t i) {
    for (++i; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  // Removed terms with an index below i.
  std::uint32_t before(std::size_t i) const {
    std::uint32_t s = 0;
    for (; i > 0; i -= i & (~i + 1)) s += tree_[i];
    return s;
  }

 private:
  std::vector<std::uint32_t> tree_;
};

}  // namespace

namespace detail {

Reduced reduce_by_search(const Block& c, Block b, std::int32_t pos) {
  const std::uint32_t last = c.count();
  const unsigned nspm = b.nspm();
  std::uint32_t mb = b.count();
  assert(c.size() >= 4 + (std::size_t{last} + 1) * nspm);
  Tracker tracker{pos};
  for (std::uint32_t i = 0; i <= last; ++i) {
    const std::uint8_t* ti = c.term(i);
    const Block& cb = b;
    std::uint32_t j = 0;
    while (j < mb && std::memcmp(cb.term(j), ti, nspm) != 0) ++j;
    if (j == mb) continue;
    std::uint8_t* base = b.data() + 4;
    std::memmove(base + std::size_t{j} * nspm, base + (std::size_t{j} + 1) * nspm,
                 std::size_t{mb - 1 - j} * nspm);
    --mb;
    alloc_point(kShrink);
    b.resize(4 + std::size_t{mb} * nspm);
    tracker.removed(j);
  }
  if (mb != b.count()) b.set_count(static_cast<std::uint16_t>(mb));
  return {std::move(b), tracker.adjusted()};
}

Reduced reduce_by_index(const Block& c, Block b, std::int32_t pos) {
  const std::uint32_t last = c.count();
  const unsigned nspm = b.nspm();
  const std::uint32_t mb = b.count();
  assert(c.size() >= 4 + (std::size_t{last} + 1) * nspm);
  const Block& cb = b;

  // Open addressing: slot -> index of a term of `b`, -1 when empty.
  std::size_t cap = 16;
  while (cap < std::size_t{mb} * 2) cap <<= 1;
  const std::size_t mask = cap - 1;
  std::vector<std::int32_t> slots(cap, -1);
  auto find_slot = [&](const std::uint8_t* t) {
    std::size_t s = hash_term(t, nspm) & mask;
    while (slots[s] >= 0 && std::memcmp(cb.term(static_cast<std::size_t>(slots[s])), t, nspm) != 0) {
      s = (s + 1) & mask;
    }
    return s;
  };
  for (std::uint32_t j = 0; j < mb; ++j) {
    const std::size_t s = find_slot(cb.term(j));
    // A term held twice falls back to the search, which removes copies one at a time.
    if (slots[s] >= 0) return reduce_by_search(c, std::move(b), pos);  // a term held twice
    slots[s] = static_cast<std::int32_t>(j);
  }

  std::vector<std::uint8_t> gone(mb, 0);
  RemovedCount removed(mb);
  std::uint32_t left = mb;
  Tracker tracker{pos};
  for (std::uint32_t i = 0; i <= last; ++i) {
    const std::int32_t found = slots[find_slot(c.term(i))];
    // A term of `c` absent from `b`, or repeated in `c`, removes nothing.
    if (found < 0 || gone[static_cast<std::size_t>(found)]) continue;
    const auto o = static_cast<std::size_t>(found);
    // Its current index: e.g. original 6 with originals 2 and 4 gone is now 4, where the search
    // path would remove it.
    const std::uint32_t j = static_cast<std::uint32_t>(o) - removed.before(o);  // its index now
    --left;
    alloc_point(kShrink);
    tracker.removed(j);
    gone[o] = 1;
    removed.add(o);
  }
  // With no removal, `b` is returned untouched, header included.
  if (left == mb) return {std::move(b), tracker.adjusted()};

  std::uint8_t* base = b.data() + 4;
  std::size_t to = 0;
  for (std::size_t o = 0; o < mb; ++o) {
    if (gone[o]) continue;
    // One pass packs the kept terms down in their original order.
    if (to != o) std::memmove(base + to * nspm, base + o * nspm, nspm);
    ++to;
  }
  b.resize(4 + std::size_t{left} * nspm);
  b.set_count(static_cast<std::uint16_t>(left));
  return {std::move(b), tracker.adjusted()};
}

}  // namespace detail

Reduced reduce(const Block& c, Block b, std::int32_t pos) {
  // `c` holds count + 1 terms (last-index convention); the search serves a `c` of at most 8 terms
  // or a `b` of at most 32.
  if (std::uint32_t{c.count()} + 1 <= kSearchLimit || b.count() <= 32) {
    return detail::reduce_by_search(c, std::move(b), pos);
  }
  return detail::reduce_by_index(c, std::move(b), pos);
}

}  // namespace brevot
