/*
 * Converts between text cubes and packed cube words: add and to_cube map character j of the text
 * to packed input j, and the set and cover builders apply them to whole lists, one output per set.
 */
#include "model/convert.hpp"

#include <stdexcept>
#include <string>

namespace brevot::model {

Word* add(CubeSet& set, const Cube& c) {
  const Shape& s = set.shape();
  if (c.width() != s.inputs)
    throw std::invalid_argument("cube " + c.text() + " has " + std::to_string(c.width()) +
                                " positions, expected " + std::to_string(s.inputs));
  Word* d = set.add();
  const std::string& t = c.text();
  for (unsigned j = 0; j < s.inputs; ++j)
    set_input(d, j, t[j] == '0' ? Value::zero : t[j] == '1' ? Value::one : Value::free);
  // Output words are set full so that the new cube feeds every output; callers clear outputs
  // afterwards.
  for (unsigned k = s.input_words; k < s.words; ++k) d[k] = s.full(k);
  return d;
}

Cube to_cube(const Shape& s, const Word* c) {
  std::string t(s.inputs, 'X');
  for (unsigned j = 0; j < s.inputs; ++j) {
    switch (input(c, j)) {
      case Value::zero:
        t[j] = '0';
        break;
      case Value::one:
        t[j] = '1';
        break;
      case Value::free:
        break;
      case Value::none:
        throw std::invalid_argument("to_cube: input " + std::to_string(j) + " has no value");
    }
  }
  return Cube(t);
}

CubeSet to_cube_set(unsigned n, const std::vector<Cube>& cubes) {
  CubeSet r(Shape(n, 1));
  r.reserve(cubes.size());
  for (const Cube& c : cubes) add(r, c);
  return r;
}

Cover to_cover(const CubeSet& f, unsigned k) {
  const Shape& s = f.shape();
  Cover r;
  r.n = s.inputs;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (s.outputs == 0 || output(s, f[i], k)) r.cubes.push_back(to_cube(s, f[i]));
  return r;
}

ProblemSets to_cube_sets(const Problem& p) { return {to_cube_set(p.n, p.on), to_cube_set(p.n, p.dc)}; }

}  // namespace brevot::model
