// Algorithms A and B: a spanning pass that defers the minterms whose full
// spanned cube is invalid, then a deferred pass over them. They differ only
// in the drop rule of the pruning iterations.

#include <cstring>
#include <stdexcept>
#include <vector>

#include "reference/reference.hpp"
#include "reference/steps.hpp"

namespace brevot::reference {

namespace {

// The deferred store, one record per deferred minterm in deferral order.
struct DeferredStore {
  unsigned nspm = 0;
  std::vector<std::uint8_t> ad;  // mark: adjacency while uncovered, 0 once covered
  std::string cp;                // spanned cubes, n characters each
  Blk mt;                        // the minterms, after 4 reserved bytes
  Blk at;                        // the neighbour lists, header included, back to back
  std::vector<std::size_t> ca;   // offset of each record's neighbour list in `at`

  std::size_t count() const { return ad.size(); }

  void defer(const std::string& d, const std::uint8_t* minterm, const Blk& c) {
    const unsigned adj = c[1];
    ad.push_back(static_cast<std::uint8_t>(adj));
    cp += d;
    mt.insert(mt.end(), minterm, minterm + nspm);
    ca.push_back(at.size());
    at.insert(at.end(), c.begin(), c.begin() + 4 + std::ptrdiff_t{nspm} * (adj + 1));
  }

  // Marking: every term 0 to `last` of `set` clears the mark of the first of
  // the first `records` records whose minterm equals it.
  void mark(const Blk& set, unsigned last, std::size_t records) {
    for (unsigned t = 0; t <= last; ++t) {
      for (std::size_t k = 0; k < records; ++k) {
        if (std::memcmp(term_at(set, t), term_at(mt, k), nspm) == 0) {
          ad[k] = 0;
          break;
        }
      }
    }
  }

  // A working copy of record k's neighbour list (its header byte 1 is the
  // adjacency).
  Blk neighbour_list(std::size_t k) const {
    const std::size_t size = 4 + std::size_t{nspm} * (at[ca[k] + 1] + 1);
    return Blk(at.begin() + static_cast<std::ptrdiff_t>(ca[k]),
               at.begin() + static_cast<std::ptrdiff_t>(ca[k] + size));
  }
};

Block cuvant_ab(const Block& a_in, const Block& b_in, DropRule rule) {
  const Blk a = to_blk(a_in);
  Blk b = to_blk(b_in);
  const unsigned n = head_n(a);
  const unsigned nspm = head_nspm(a);
  unsigned mb = head_count(b);
  Cover s;
  s.n = n;

  DeferredStore store;
  store.nspm = nspm;
  store.mt.assign(4, 0);
  store.mt[3] = static_cast<std::uint8_t>(nspm);

  // Spanning pass
  for (long i = 0; i < static_cast<long>(mb); ++i) {
    const Term temp = copy_term(b, static_cast<std::size_t>(i));
    const Blk c = adjacent(temp.data(), a, 255);
    const unsigned adj = c[1];
    const std::string d = cpt(c);
    if (adj <= 1) {
      s.append(d);
      Reduced r = reduce(c, std::move(b), i);
      b = std::move(r.b);
      i = r.pos;
      mb = head_count(b);
      store.mark(c, adj, store.count());
    } else if (is_valid(d, a)) {
      Blk e;
      Reduced r = accept(d, std::move(b), i, &e);
      b = std::move(r.b);
      i = r.pos;
      mb = head_count(b);
      s.append(d);
      store.mark(e, head_count(e), store.count());
    } else {
      store.defer(d, temp.data(), c);
    }
  }

  // Deferred pass
  const std::size_t count1 = store.count();
  while (mb > 0) {
    // candidate list: the records of the smallest nonzero mark
    std::vector<std::size_t> mp;
    unsigned adj0 = 0;
    for (std::size_t k = 0; k < count1; ++k) {
      const unsigned mark = store.ad[k];
      if (mark == 0) continue;
      if (mp.empty() || mark < adj0) {
        mp.assign(1, k);
        adj0 = mark;
      } else if (mark == adj0) {
        mp.push_back(k);
      }
    }
    if (mp.empty())
      throw std::logic_error("reference cuvant_a/b: ON minterms left but no deferred record marked");

    // candidate choice: the first record with a neighbour outside the ON
    // array, else the first record
    std::size_t pos = mp[0];
    bool found = false;
    for (std::size_t k : mp) {
      const Blk c = store.neighbour_list(k);
      const unsigned adj = store.ad[k];
      for (unsigned j = 1; j <= adj && !found; ++j) {
        if (exist(term_at(c, j), b, mb) == 0xFF) found = true;
      }
      if (found) {
        pos = k;
        break;
      }
    }
    Blk c = store.neighbour_list(pos);

    // the full spanned cube failed the validity test in the spanning pass
    const std::string full(store.cp.begin() + static_cast<std::ptrdiff_t>(n * pos),
                           store.cp.begin() + static_cast<std::ptrdiff_t>(n * (pos + 1)));
    const std::string d = prune(c, full, a, b, rule);
    Blk e;
    Reduced r = accept(d, std::move(b), static_cast<long>(std::uint32_t{1} << x_count(d)), &e);
    b = std::move(r.b);
    mb = head_count(b);
    s.append(d);
    store.mark(e, head_count(e), count1);
  }
  return s.finish();
}

}  // namespace

Block cuvant_a(Block a, Block b) { return cuvant_ab(a, b, DropRule::kFirstHeaviest); }
Block cuvant_b(Block a, Block b) { return cuvant_ab(a, b, DropRule::kFirstOutside); }

}  // namespace brevot::reference
