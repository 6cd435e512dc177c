// \brief Make sparse: each cube stops feeding the outputs that other cubes
// (or don't-cares) already cover for it, then its inputs are raised where
// the fewer outputs let it stay off the OFF-set.
#include <vector>

#include "improve/cube_steps.hpp"
#include "model/algebra.hpp"

namespace brevot::improve::cube_steps {

using model::CubeSet;
using model::Shape;
using model::Word;

void make_sparse(CubeSet& f, const CubeSet& dc, const Space& space, const runtime::Deadline& d) {
  const Shape& s = f.shape();
  const std::size_t n = f.size();
  std::vector<Word> one(s.words);
  // A prime cube can free an input only once it feeds fewer outputs.
  std::vector<char> lowered(n, 0);
  // Outputs are only lowered below: the index built now still finds every cube meeting one.
  const CubeIndex index(f, dc);
  for (std::size_t i = 0; i < n; ++i) {
    d.check();
    Word* c = f[i];
    for (unsigned k = 0; k < s.outputs; ++k) {
      if (!model::output(s, c, k) || model::output_count(s, c) <= 1) continue;
      std::copy(c, c + s.words, one.begin());
      for (unsigned w = s.input_words; w < s.words; ++w) one[w] = 0;
      model::set_output(s, one.data(), k, true);
      if (covered_by(one.data(), f, nullptr, i, dc, d, &index))
        model::set_output(s, c, k, false), lowered[i] = 1;
    }
  }
  std::vector<Word> inputs_only(s.words, 0);
  for (unsigned w = 0; w < s.input_words; ++w) inputs_only[w] = s.full(w);
  const std::vector<const Word*> none;
  for (std::size_t i = 0; i < n; ++i)
    if (lowered[i]) expand_cube(s, f[i], inputs_only.data(), space, none, nullptr, d);
}

}  // namespace brevot::improve::cube_steps
