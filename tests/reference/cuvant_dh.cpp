// Algorithms D to H: the low-adjacency pass, then selection steps that each
// pick one ON minterm by its number of uncovered ON neighbours, span the cube
// of all its neighbours in the ON+DC array and prune it until it is valid.
//
// D and E select the first minterm of fewest ON neighbours; F, G and H collect
// all of them and break the tie by the fewest neighbours in the ON+DC array.
// The drop rule of the pruning iterations is each algorithm's own.

#include "reference/reference.hpp"
#include "reference/steps.hpp"

namespace brevot::reference {

namespace {

enum class Selection {
  kFirstFewest,  // D, E
  kTieBreak,     // F, G, H
};

// Selection scan over the whole ON array; returns the index in `b` of the
// selected minterm.
unsigned select(Selection selection, const Blk& a, const Blk& b) {
  const unsigned mb = head_count(b);
  if (selection == Selection::kFirstFewest) {
    unsigned adj0 = 0xFF;
    unsigned pos = 0;
    for (unsigned i = 0; i < mb; ++i) {
      const unsigned adji = adjacency(term_at(b, i), b);
      if (adji < adj0) {
        adj0 = adji;
        pos = i;
      }
    }
    return pos;
  }
  // selection tie list: every index of the smallest ON adjacency
  std::vector<unsigned> pm;
  unsigned adj0 = 0xFF;
  for (unsigned i = 0; i < mb; ++i) {
    const unsigned adji = adjacency(term_at(b, i), b);
    if (pm.empty() || adji < adj0) {
      pm.assign(1, i);
      adj0 = adji;
    } else if (adji == adj0) {
      pm.push_back(i);
    }
  }
  if (pm.size() == 1) return pm[0];
  // tie-break: fewest neighbours in the ON+DC array, earliest among equals
  unsigned pos = pm[0];
  adj0 = 0xFF;
  for (unsigned pos1 : pm) {
    const unsigned adji = adjacency(term_at(b, pos1), a);
    if (adji < adj0) {
      adj0 = adji;
      pos = pos1;
    }
  }
  return pos;
}

Block cuvant_dh(const Block& a_in, const Block& b_in, Selection selection, DropRule rule) {
  const Blk a = to_blk(a_in);
  Blk b = to_blk(b_in);
  Cover s;
  s.n = head_n(a);

  low_adjacency_pass(a, b, s);

  while (head_count(b) > 0) {
    const unsigned pos = select(selection, a, b);
    const Term temp = copy_term(b, pos);
    Blk c = adjacent(temp.data(), a, 255);
    std::string d = cpt(c);
    if (!is_valid(d, a)) d = prune(c, d, a, b, rule);
    // the scan position of the removal plays no part here
    b = accept(d, std::move(b), pos).b;
    s.append(d);
  }
  return s.finish();
}

}  // namespace

Block cuvant_d(Block a, Block b) { return cuvant_dh(a, b, Selection::kFirstFewest, DropRule::kFirstOutside); }
Block cuvant_e(Block a, Block b) {
  return cuvant_dh(a, b, Selection::kFirstFewest, DropRule::kFewestOnNeighbours);
}
Block cuvant_f(Block a, Block b) {
  return cuvant_dh(a, b, Selection::kTieBreak, DropRule::kFewestOnNeighbours);
}
Block cuvant_g(Block a, Block b) { return cuvant_dh(a, b, Selection::kTieBreak, DropRule::kLastFewest); }
Block cuvant_h(Block a, Block b) { return cuvant_dh(a, b, Selection::kTieBreak, DropRule::kTrialCubes); }

}  // namespace brevot::reference
