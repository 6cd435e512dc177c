// \brief The allocation points of the heuristics and their messages.
//
// Each heuristic numbers its allocation points from 1 in one fixed order;
// a heuristic without some of the blocks simply has fewer points, and the
// later ones move up. `make_sites` builds the texts from that order.
#pragma once

#include <string>

#include "brevot/error.hpp"
#include "brevot/minimise.hpp"

namespace brevot::detail {

/// The message each allocation point fails with; `MessageId::none` marks a
/// point the heuristic does not have.
struct Sites {
  Message temp;          // scratch term
  Message cover_header;  // the cover, header only
  Message cover_low;     // cover grown for a minterm of adjacency 0 or 1
  Message cover_valid;   // cover grown for a cube valid at once
  // The deferred store of the spanning heuristics.
  Message store_create[5];            // ad, cp, mt, at, ca created
  Message store_grow[5];              // ad, cp, mt, at, ca grown
  bool store_grow_cp_counts = false;  // the cp growth failure also prints n and count
  Message cand_list_start;            // candidate list started
  Message cand_list_grow;             // candidate list grown
  Message cand_copy;                  // working copy of a candidate's neighbour list
  Message cand_first_copy;            // working copy of the first candidate's list
  Message rebuilt_cube;               // string of the rebuilt spanned cube
  // Selection and pruning.
  Message select_start;  // selection tie list started
  Message select_grow;   // selection tie list grown
  Message tie_start;     // pruning tie list started
  Message tie_grow;      // pruning tie list grown
  Message cand_start;    // drop candidates started
  Message cand_grow;     // drop candidates grown
  Message least;         // least-adjacent candidates
  Message trial;         // trial neighbour list
  Message shrink;        // neighbour list shrunk after a drop
  Message cover_prune;   // cover grown for a cube accepted after drops
};

/// Which blocks a heuristic has beyond those all of them have.
struct SiteLayout {
  bool deferred_store = false;  // spanning pass with deferral (A, B)
  bool selection_list = false;  // selection tie list (F, G, H)
  bool tie_list = false;        // tie list in the pruning steps (all but A)
  bool candidates = false;      // drop candidates (E to H)
  bool trials = false;          // least-adjacent candidates and trial cubes (H)
};

/// The points of `heuristic`, named by its module in the registry
/// ("CUVANT_C") and numbered in the order:
/// temp, the cover (header, low adjacency), the deferred store and its
/// pass, the selection tie list, the cover for a cube valid at once, the
/// tie list, the drop candidates, the trial blocks, the shrunk neighbour
/// list, the cover for a pruned cube.
Sites make_sites(Algorithm heuristic, const SiteLayout& layout);

}  // namespace brevot::detail
