// \brief Verification of a multi-output cover against a PLA's function, and
// comparison of two PLAs, by containment of cubes (tautology of cofactors),
// never by listing minterms.
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "brevot/pla.hpp"
#include "io/pla_access.hpp"
#include "model/algebra.hpp"

namespace brevot {

namespace {

using model::CubeSet;
using model::Shape;
using model::Word;

std::string input_part(const Shape& s, const Word* c) {
  std::string text(s.inputs, '-');
  for (unsigned j = 0; j < s.inputs; ++j) {
    const model::Value v = model::input(c, j);
    text[j] = v == model::Value::zero   ? '0'
              : v == model::Value::one  ? '1'
              : v == model::Value::none ? '~'
                                        : '-';
  }
  return text;
}

// `c` restricted to output `k`.
std::vector<Word> only_output(const Shape& s, const Word* c, unsigned k) {
  std::vector<Word> one(c, c + s.words);
  for (unsigned w = s.input_words; w < s.words; ++w) one[w] = 0;
  model::set_output(s, one.data(), k, true);
  return one;
}

// Output k of `c` against `inside` (with `also`): a piece of it that no cube
// of them meets, or nothing when output k of `c` lies inside. The piece is
// found by halving: a cube that meets the piece and does not hold it fixes an
// input the piece leaves free, and the half on its other side is taken when
// it is not covered, the other half otherwise. Each step fixes one input, so
// the search costs at most two containment tests per input, where the sharp
// of the cube by the whole set can have exponentially many cubes.
std::optional<std::string> outside(model::Containment& test, const CubeSet& inside, const CubeSet& also,
                                   const Word* c, unsigned k) {
  const Shape& s = inside.shape();
  std::vector<Word> piece = only_output(s, c, k);
  if (test.covers(inside, also, piece.data())) return std::nullopt;
  for (;;) {
    // The first input that some cube meeting the piece fixes where the piece is free.
    std::optional<std::pair<unsigned, model::Value>> split;
    for (const CubeSet* set : {&inside, &also}) {
      for (std::size_t i = 0; i < set->size() && !split; ++i) {
        const Word* q = (*set)[i];
        if (!model::intersects(s, q, piece.data())) continue;
        for (unsigned j = 0; j < s.inputs && !split; ++j) {
          const model::Value v = model::input(q, j);
          if (model::input(piece.data(), j) == model::Value::free && v != model::Value::free) split = {j, v};
        }
      }
    }
    // No cube meets it (one that held it would have made it covered).
    if (!split) return input_part(s, piece.data());
    const auto [j, v] = *split;
    model::set_input(piece.data(), j, v == model::Value::zero ? model::Value::one : model::Value::zero);
    if (test.covers(inside, also, piece.data())) model::set_input(piece.data(), j, v);
  }
}

// Every cube of `g` inside `f` + `also`; otherwise the first output where one
// is not, with a piece of it outside.
bool check_inside(const CubeSet& g, const CubeSet& f, const CubeSet& also, PlaCheck& result, bool on_side) {
  const Shape& s = g.shape();
  model::Containment test(s);
  std::optional<std::size_t> failed;
  for (std::size_t i = 0; i < g.size() && !failed; ++i)
    if (!test.covers(f, also, g[i])) failed = i;
  if (!failed) return true;
  // The lowest output where some cube fails, and a piece of that cube.
  unsigned best = s.outputs;
  std::string piece;
  for (std::size_t i = *failed; i < g.size(); ++i) {
    for (unsigned k = 0; k < std::min(best, s.outputs); ++k) {
      if (!model::output(s, g[i], k)) continue;
      if (auto p = outside(test, f, also, g[i], k)) {
        best = k;
        piece = *p;
        break;
      }
    }
    if (best == 0) break;
  }
  if (!result.ok && result.output <= best) return false;
  result.ok = false;
  result.output = best;
  result.cube = piece;
  result.fault = on_side ? "the ON-set's minterms in " + piece + " are not covered"
                         : "the cover's minterms in " + piece + " are outside ON + DC";
  return false;
}

}  // namespace

PlaCheck verify(const Pla& pla, const PlaCover& cover) {
  if (cover.inputs() != pla.inputs || cover.outputs() != pla.outputs) {
    PlaCheck r;
    r.ok = false;
    r.fault = "the cover has " + std::to_string(cover.inputs()) + " inputs and " +
              std::to_string(cover.outputs()) + " outputs, the PLA " + std::to_string(pla.inputs) + " and " +
              std::to_string(pla.outputs);
    return r;
  }
  PlaCheck result;
  const CubeSet& on = cubes(pla.on);
  const CubeSet& dc = cubes(pla.dc);
  const CubeSet& f = cubes(cover);
  check_inside(on, f, dc, result, true);   // ON less DC lies in the cover
  check_inside(f, on, dc, result, false);  // the cover lies in ON + DC
  return result;
}

PlaCheck compare(const Pla& a, const Pla& b) {
  PlaCheck r;
  r.ok = false;
  if (a.inputs != b.inputs) {
    r.fault =
        b.name + " has " + std::to_string(b.inputs) + " inputs, " + a.name + " " + std::to_string(a.inputs);
    return r;
  }
  // Output k of `a` is output map[k] of `b`: by name when both have names, by place otherwise.
  std::vector<unsigned> map(a.outputs);
  const bool named = !a.output_names.empty() && !b.output_names.empty();
  std::map<std::string, unsigned> b_index;
  for (unsigned k = 0; named && k < b.outputs; ++k) b_index.emplace(b.output_names[k], k);
  for (unsigned k = 0; k < a.outputs; ++k) {
    if (named) {
      const auto it = b_index.find(a.output_names[k]);
      if (it == b_index.end()) {
        r.output = k;
        r.fault = b.name + " has no output named " + a.output_names[k];
        return r;
      }
      map[k] = it->second;
    } else if (k >= b.outputs) {
      r.output = k;
      r.fault = b.name + " has " + std::to_string(b.outputs) + " outputs, " + a.name + " " +
                std::to_string(a.outputs);
      return r;
    } else {
      map[k] = k;
    }
  }
  const PlaCover mapped = b.on.select_outputs(map);
  return verify(a, mapped);
}

}  // namespace brevot
