// \brief The greedy core the eight heuristics share.
//
// Every heuristic covers the ON minterms one selected minterm at a time: it
// spans the cube of the minterm and its neighbours in the ON+DC array, and
// while that cube is not inside the ON+DC array it drops one neighbour, the
// one its drop rule picks among the neighbours of largest weight. What
// differs between the heuristics is only which minterm comes next and which
// tied neighbour is dropped; this file holds everything else once.
//
// The state is kept so that every answer of the plain definitions comes at
// constant or near-constant cost:
//  - the ON+DC array's terms are numbered (in value order where the index
//    is a table over all terms); a term index gives the number of any term,
//    and a term's neighbour list is found once, when first needed, through
//    the variables that vary at all (the ON+DC array never changes): all
//    this is `NeighbourTable` (neighbour_table.hpp);
//  - the ON array is a list of positions in its stored order with an alive
//    flag per term: removing a minterm clears its flag, and a scan that skips
//    cleared entries visits exactly the terms the shifting array would;
//  - every term's number of neighbours still in the ON array (its ON
//    adjacency) is updated as minterms are removed;
//  - for a spanned cube, whether each pair of its neighbours spans a term of
//    the ON+DC array is found once; the weights of the pruning steps are
//    sums over that table, updated as neighbours are dropped. A neighbour's
//    weight counts the terms next to it inside the cube that are missing
//    from the ON+DC array, which are exactly those pair terms. For terms of
//    one word every term's neighbours are also a mask of variables, and the
//    pair terms through a neighbour are the cube's variables missing from
//    that neighbour's mask: word operations instead of a lookup per pair;
//  - a cube is valid when all its minterms are in the ON+DC array: never when
//    it has more minterms than that array has terms (so never from 16 X
//    positions on), never when a pair term or a recently missed term lies in
//    it, and otherwise decided by enumerating it.
// Algorithm-specific state (the selection heap of D to H, the deferred store
// of A and B) follows the removals through the engine's change lists.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <queue>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "algorithms/neighbour_table.hpp"
#include "algorithms/sites.hpp"
#include "model/block.hpp"
#include "model/packed_term.hpp"
#include "runtime/memory.hpp"

namespace brevot::detail {

inline void at_point(const Message& event) { alloc_point(event); }

/// One neighbour kept in the cube being formed: its position in the ON+DC
/// array, the variable in which it differs from the minterm, and its place
/// in the minterm's full neighbour list.
struct Kept {
  std::uint32_t term;
  std::uint8_t var;
  std::uint16_t slot;
};

template <int W>
class Engine {
 public:
  using Term = Word<W>;

  Engine(Block a, Block b, const Sites& sites) : sites_(sites) {
    at_point(sites_.temp);
    at_point(sites_.cover_header);
    nt_.build(a);
    n_ = nt_.n();
    ma_ = nt_.ma();
    // The ON array: positions in the ON+DC array, in its stored order.
    alive_.assign(ma_, 0);
    const std::uint32_t mb = b.count();
    order_.reserve(mb);
    for (std::uint32_t i = 0; i < mb; ++i) {
      const std::int32_t t = nt_.find(Term::load(b.term(i), nt_.nspm()));
      if (t < 0 || alive_[static_cast<std::uint32_t>(t)]) continue;  // not a term of a: outside the contract
      order_.push_back(static_cast<std::uint32_t>(t));
      alive_[static_cast<std::uint32_t>(t)] = 1;
    }
    b = Block();
    // Allocated once the ON array's block is gone: it does not add to the
    // largest memory held while the engine is set up.
    nt_.allocate_masks();
    mb_ = static_cast<std::uint32_t>(order_.size());
    cover_.assign(4, std::uint8_t{0});
    sample_memory();
  }

  // ---- set-up ----------------------------------------------------------

  static constexpr bool kMasks = NeighbourTable<W>::kMasks;

  // Starts counting, for every term, its neighbours still in the ON array;
  // from here on every removal updates the counts.
  void count_on_neighbours() {
    onadj_.assign(ma_, 0);
    for (std::uint32_t t = 0; t < ma_; ++t) {  // in numbering order: neighbouring terms are close
      if (!alive_[t]) continue;
      for (std::uint32_t u : neighbours(t)) ++onadj_[u];
    }
    counting_ = true;
    sample_memory();
  }

  // ---- queries -------------------------------------------------------

  unsigned n() const { return n_; }
  std::uint32_t ma() const { return ma_; }
  std::uint32_t mb() const { return mb_; }
  const TrackedBuffer<std::uint32_t>& order() const { return order_; }
  bool alive(std::uint32_t t) const { return alive_[t] != 0; }
  /// Neighbours of t in the ON+DC array.
  std::uint32_t adjacency(std::uint32_t t) { return nt_.adjacency(t); }
  /// The neighbours of t in the ON+DC array, by increasing variable.
  std::span<const std::uint32_t> neighbours(std::uint32_t t) { return nt_.neighbours(t); }
  /// Neighbours of t still in the ON array (once `count_on_neighbours` ran).
  std::uint32_t on_adjacency(std::uint32_t t) const { return onadj_[t]; }
  const Sites& sites() const { return sites_; }

  // ---- removal ---------------------------------------------------------

  /// Records the terms removed and the ON minterms whose ON adjacency fell,
  /// for selection structures that follow them.
  void track_changes(bool on) { track_ = on; }
  TrackedBuffer<std::uint32_t>& removed() { return removed_; }
  TrackedBuffer<std::uint32_t>& lowered() { return lowered_; }

  void remove(std::uint32_t t) {
    if (!alive_[t]) return;
    alive_[t] = 0;
    --mb_;
    if (counting_) {
      const auto nb = neighbours(t);
      std::uint8_t* onadj = onadj_.data();
      if (track_) {
        const std::uint8_t* alive = alive_.data();
        lowered_.ensure(lowered_.size() + nb.size());
        for (std::uint32_t u : nb) {
          --onadj[u];
          if (alive[u]) lowered_.push_back(u);
        }
      } else {
        for (std::uint32_t u : nb) --onadj[u];
      }
    }
    if (track_) removed_.push_back(t);
  }

  // ---- covering --------------------------------------------------------

  /// A minterm of adjacency 0 or 1: the minterm alone or the pair with its
  /// neighbour goes into the cover, and both leave the ON array.
  void cover_low(std::uint32_t t) {
    Term mask;
    const bool pair = adjacency(t) == 1;
    if (pair) mask.flip(nt_.neighbour_var(t, 0));
    append(t, mask, sites_.cover_low);
    remove(t);
    if (pair) remove(nt_.neighbour(t, 0));
  }

  /// Sets up the spanned cube of minterm t with all its neighbours.
  void span(std::uint32_t t) {
    t0_ = t;
    kept_.clear();
    mask_ = Term{};
    const std::span<const std::uint32_t> nb = nt_.neighbours(t);
    const auto deg = static_cast<std::uint32_t>(nb.size());
    deg_ = deg;
    weight_.assign(deg, 0);
    if constexpr (kMasks) {
      // The pair terms through neighbour j are those whose variable is not
      // in neighbour j's own mask: its weight is their number.
      const std::uint64_t all = nt_.mask_of(t);
      mask_.w[0] = all;
      pair_mask_.resize(deg);
      std::uint64_t m = all;
      for (std::uint32_t k = 0; k < deg; ++k, m &= m - 1) {
        const std::uint32_t u = nb[k];
        const auto v = static_cast<std::uint8_t>(std::countr_zero(m));
        kept_.push_back(Kept{u, v, static_cast<std::uint16_t>(k)});
        const std::uint64_t missing = all & ~nt_.neighbour_mask(u);
        pair_mask_[k] = missing;
        weight_[k] = popcount64(missing);
      }
      return;
    }
    const std::span<const std::uint8_t> vars = nt_.neighbour_vars(t);
    for (std::uint32_t k = 0; k < deg; ++k) {
      kept_.push_back(Kept{nb[k], vars[k], static_cast<std::uint16_t>(k)});
      mask_.set(vars[k]);
    }
    // Pair terms: missing_[j * deg + k] is 1 when the term two steps away,
    // through neighbours j and k, is not in the ON+DC array.
    missing_.assign(std::size_t{deg} * deg, 0);
    const Term& base = nt_.term(t);
    const std::uint64_t key = nt_.key_of(base);
    for (std::uint32_t j = 0; j < deg; ++j) {
      const unsigned vj = vars[j];
      for (std::uint32_t k = j + 1; k < deg; ++k) {
        const unsigned vk = vars[k];
        Term pt = base;
        pt.flip(vj);
        pt.flip(vk);
        if (!nt_.contains(pt, key ^ Term::flip_key(vj) ^ Term::flip_key(vk))) {
          missing_[j * deg + k] = missing_[k * deg + j] = 1;
          ++weight_[j];
          ++weight_[k];
        }
      }
    }
  }

  /// True when the cube `span(t)` would give is certainly not valid: too
  /// many X positions, or (one-word terms) a pair term missing, found from
  /// the neighbours' masks one neighbour at a time. Answers as
  /// `span(t); cube_is_valid()` would without touching the engine's state
  /// (that test rejects such cubes before anything else).
  bool spanned_cube_fails(std::uint32_t t) {
    const std::span<const std::uint32_t> nb = nt_.neighbours(t);
    const auto deg = static_cast<std::uint32_t>(nb.size());
    if (deg >= 17 || (std::uint32_t{1} << deg) > ma_) return true;
    if constexpr (kMasks) {
      const std::uint64_t all = nt_.mask_of(t);
      for (std::uint32_t k = 0; k < deg; ++k) {
        if ((all & ~nt_.neighbour_mask(nb[k])) != 0) return true;
      }
    }
    return false;
  }

  /// Whether the current cube lies inside the ON+DC array; when it does, the
  /// positions of its minterms are left in `members_`.
  bool cube_is_valid() {
    const std::size_t x = kept_.size();
    if (x >= 17 || (std::uint32_t{1} << x) > ma_) return false;
    for (const Kept& k : kept_) {
      if (weight_[k.slot] != 0) return false;
    }
    // Missing terms found by earlier tests often lie in the next cubes too.
    const Term outside = ~mask_;
    const Term& base = nt_.term(t0_);
    for (std::size_t i = 0; i < stored_misses_; ++i) {
      if (((misses_[i] ^ base) & outside).none()) return false;
    }
    members_.clear();
    members_.push_back(t0_);
    Term cur = base;
    std::uint64_t key = nt_.key_of(base);
    const std::uint32_t total = std::uint32_t{1} << x;
    for (std::uint32_t g = 1; g < total; ++g) {
      const unsigned v = kept_[static_cast<unsigned>(std::countr_zero(g))].var;
      cur.flip(v);
      key ^= Term::flip_key(v);
      const std::int32_t u = nt_.find(cur, key);
      if (u < 0) {
        misses_[next_miss_++ % misses_.size()] = cur;
        stored_misses_ = std::min(stored_misses_ + 1, misses_.size());
        return false;
      }
      members_.push_back(static_cast<std::uint32_t>(u));
    }
    return true;
  }

  /// Appends the current (valid) cube to the cover and removes its minterms
  /// from the ON array.
  void accept(const Message& site) {
    append(t0_, mask_, site);
    for (std::uint32_t u : members_) remove(u);
  }

  const TrackedVector<Kept>& kept() const { return kept_; }
  std::uint32_t weight(std::size_t j) const { return weight_[kept_[j].slot]; }

  /// Drops kept neighbour j from the cube.
  void drop(std::size_t j) {
    at_point(sites_.shrink);
    const Kept gone = kept_[j];
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(j));
    mask_.flip(gone.var);
    if constexpr (kMasks) {
      for (const Kept& k : kept_) weight_[k.slot] -= (pair_mask_[k.slot] >> gone.var) & 1u;
      return;
    }
    for (const Kept& k : kept_) weight_[k.slot] -= missing_[std::size_t{k.slot} * deg_ + gone.slot];
  }

  /// The tie list of a pruning iteration: the kept neighbours of largest
  /// weight, in list order.
  const TrackedVector<std::uint16_t>& tie_list() {
    ties_.clear();
    std::uint32_t best = 0;
    for (std::size_t j = 0; j < kept_.size(); ++j) {
      const std::uint32_t w = weight(j);
      if (ties_.empty() || w > best) {
        ties_.clear();
        best = w;
        ties_.push_back(static_cast<std::uint16_t>(j));
      } else if (w == best) {
        ties_.push_back(static_cast<std::uint16_t>(j));
      }
    }
    at_point(sites_.tie_start);
    if (ties_.size() > 1) at_point(sites_.tie_grow);
    return ties_;
  }

  /// Number of minterms still in the ON array inside the cube that the kept
  /// neighbours but neighbour j span.
  std::uint64_t on_minterms_without(std::size_t j) {
    Term mask = mask_;
    mask.flip(kept_[j].var);
    const std::size_t x = kept_.size() - 1;
    const Term& base = nt_.term(t0_);
    std::uint64_t count = 0;
    if (x < 31 && (std::size_t{1} << x) <= order_.size()) {
      TrackedVector<unsigned>& vars = scratch_vars_;
      vars.clear();
      for (std::size_t k = 0; k < kept_.size(); ++k) {
        if (k != j) vars.push_back(kept_[k].var);
      }
      Term cur = base;
      std::uint64_t key = nt_.key_of(base);
      const std::uint32_t total = std::uint32_t{1} << x;
      for (std::uint32_t g = 0; g < total; ++g) {
        if (g != 0) {
          const unsigned v = vars[static_cast<unsigned>(std::countr_zero(g))];
          cur.flip(v);
          key ^= Term::flip_key(v);
        }
        const std::int32_t u = nt_.find(cur, key);
        if (u >= 0 && alive_[static_cast<std::uint32_t>(u)]) ++count;
      }
    } else {
      const Term fixed = ~mask;
      for (std::uint32_t t : order_) {
        if (alive_[t] && ((nt_.term(t) ^ base) & fixed).none()) ++count;
      }
    }
    return count;
  }

  /// Shrinks the current cube until it is valid, dropping each time the
  /// neighbour `rule` picks from the tie list; then accepts it.
  template <class DropRule>
  void prune_and_accept(DropRule& rule) {
    for (;;) {
      const TrackedVector<std::uint16_t>& ties = tie_list();
      const std::size_t j = rule(*this, ties);
      drop(j);
      if (cube_is_valid()) {
        accept(sites_.cover_prune);
        return;
      }
    }
  }

  /// Covers minterm t: spans its cube, accepts it if valid, otherwise prunes.
  template <class DropRule>
  void cover_minterm(std::uint32_t t, DropRule& rule) {
    span(t);
    if (cube_is_valid()) {
      accept(sites_.cover_valid);
      return;
    }
    prune_and_accept(rule);
  }

  /// The low-adjacency pass: every ON minterm with at most one neighbour in
  /// the ON+DC array, in array order. It looks at every ON minterm, so their
  /// neighbour lists are all found first, in numbering order.
  void low_adjacency_pass() {
    for (std::uint32_t t = 0; t < ma_; ++t) {
      if (alive_[t] && !nt_.known(t)) nt_.find_neighbours(t);
    }
    for (std::uint32_t t : order_) {
      if (alive_[t] && adjacency(t) <= 1) cover_low(t);
    }
  }

  /// The cover built so far, as a cube array.
  Block cover() {
    Block s(cover_.size());
    std::copy(cover_.begin(), cover_.end(), s.data());
    s.set_n(static_cast<std::uint8_t>(n_));
    s.set_count(static_cast<std::uint16_t>(cubes_));
    s[3] = 0;
    return s;
  }

 private:
  void append(std::uint32_t t, const Term& mask, const Message& site) {
    at_point(site);
    const Term& base = nt_.term(t);
    for (unsigned v = 0; v < n_; ++v) {
      cover_.push_back(mask.bit(v) ? 'X' : (base.bit(v) ? '1' : '0'));
    }
    ++cubes_;
    sample_memory();
  }

  const Sites& sites_;
  NeighbourTable<W> nt_;
  unsigned n_ = 0;        // of the table, kept at hand
  std::uint32_t ma_ = 0;  // the same
  std::uint32_t mb_ = 0;
  TrackedBuffer<std::uint32_t> order_;
  TrackedBuffer<std::uint8_t> alive_;
  TrackedBuffer<std::uint8_t> onadj_;
  bool counting_ = false;
  bool track_ = false;
  TrackedBuffer<std::uint32_t> removed_;
  TrackedBuffer<std::uint32_t> lowered_;
  // The cube being formed.
  std::uint32_t t0_ = 0;
  std::uint32_t deg_ = 0;
  Term mask_;
  TrackedVector<Kept> kept_;
  TrackedVector<std::uint8_t> missing_;
  TrackedBuffer<std::uint64_t> pair_mask_;  // one-word terms: variables of the missing pair terms per slot
  TrackedVector<std::uint32_t> weight_;
  TrackedBuffer<std::uint32_t> members_;
  // Recent terms missing from the ON+DC array: the first `stored_misses_`.
  std::array<Term, 32> misses_{};
  std::size_t stored_misses_ = 0;
  std::size_t next_miss_ = 0;
  TrackedVector<std::uint16_t> ties_;
  TrackedVector<unsigned> scratch_vars_;
  // The cover.
  TrackedVector<std::uint8_t> cover_;
  std::uint32_t cubes_ = 0;
};

/// Runs `body(engine)` on an engine of the right term width for `a`.
template <class Body>
Block with_engine(Block a, Block b, const Sites& sites, Body&& body) {
  if (a.nspm() <= 8) {
    Engine<1> e(std::move(a), std::move(b), sites);
    body(e);
    return e.cover();
  }
  Engine<4> e(std::move(a), std::move(b), sites);
  body(e);
  return e.cover();
}

}  // namespace brevot::detail
