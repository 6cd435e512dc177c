// Algorithm C: the low-adjacency pass, then adjacency passes with a rising
// limit over the ON array in its order.

#include "reference/reference.hpp"
#include "reference/steps.hpp"

namespace brevot::reference {

Block cuvant_c(Block a_in, Block b_in) {
  const Blk a = to_blk(a_in);
  Blk b = to_blk(b_in);
  Cover s;
  s.n = head_n(a);

  low_adjacency_pass(a, b, s);

  unsigned mb = head_count(b);
  std::uint8_t limit = 2;
  while (mb > 0) {
    for (long i = 0; i < static_cast<long>(mb); ++i) {
      const Term temp = copy_term(b, static_cast<std::size_t>(i));
      Blk c = adjacent(temp.data(), a, limit);
      const unsigned adj = c[1];
      if (adj != limit) continue;
      std::string d = cpt(c);
      if (!is_valid(d, a)) d = prune(c, d, a, b, DropRule::kFirstOutside);
      Reduced r = accept(d, std::move(b), i);
      b = std::move(r.b);
      i = r.pos;
      mb = head_count(b);
      s.append(d);
    }
    ++limit;
  }
  return s.finish();
}

}  // namespace brevot::reference
