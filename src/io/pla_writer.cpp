// \brief Writing PLAs: a multi-output cover with the header of the PLA it
// minimises, as `.type` f, fd, fr or fdr.
#include <fstream>
#include <sstream>
#include <string>

#include "brevot/error.hpp"
#include "brevot/io.hpp"
#include "io/pla_access.hpp"
#include "model/algebra.hpp"

namespace brevot {

namespace {

[[noreturn]] void refuse(const std::string& what) {
  throw Error(MessageId::call_refused, {"write_pla", what});
}

// `set`'s rows: the input part, then per output `mark` where the row is part
// of that output's set and `other` elsewhere.
void put_rows(std::string& text, const model::CubeSet& set, char mark, char other) {
  const model::Shape& s = set.shape();
  for (std::size_t i = 0; i < set.size(); ++i) {
    const model::Word* c = set[i];
    for (unsigned j = 0; j < s.inputs; ++j) {
      const model::Value v = model::input(c, j);
      text += v == model::Value::zero ? '0' : v == model::Value::one ? '1' : '-';
    }
    text += ' ';
    for (unsigned k = 0; k < s.outputs; ++k) text += model::output(s, c, k) ? mark : other;
    text += '\n';
  }
}

bool fits(const PlaCover& c, const Pla& pla) {
  return c.inputs() == pla.inputs && c.outputs() == pla.outputs;
}

}  // namespace

void write_pla(std::ostream& out, const Pla& pla, const PlaCover& cover, PlaType type) {
  if (!fits(cover, pla)) refuse("the cover's .i or .o differs from the PLA's");
  if (!pla.input_names.empty() && pla.input_names.size() != pla.inputs)
    refuse(".ilb names " + std::to_string(pla.input_names.size()) + " inputs, .i is " +
           std::to_string(pla.inputs));
  if (!pla.output_names.empty() && pla.output_names.size() != pla.outputs)
    refuse(".ob names " + std::to_string(pla.output_names.size()) + " outputs, .o is " +
           std::to_string(pla.outputs));
  const bool with_dc = type == PlaType::fd || type == PlaType::fdr;
  const bool with_off = type == PlaType::fr || type == PlaType::fdr;
  const model::CubeSet& on = cubes(cover);
  // A PLA's don't cares, when it has any of this shape.
  const model::CubeSet none(on.shape());
  const model::CubeSet& dc = fits(pla.dc, pla) ? cubes(pla.dc) : none;
  model::CubeSet off(on.shape());
  if (with_off) {
    // The cover lies in ON + DC and covers ON less DC, so the complement of
    // the cover and DC is the OFF-set the PLA gives or implies.
    if (fits(pla.off, pla) && !pla.off.empty()) {
      off = cubes(pla.off);
    } else {
      model::CubeSet specified = on;
      specified.append(dc);
      if (!model::complement(specified, kMaxPlaComplementCubes, off))
        refuse("the OFF-set" + (pla.name.empty() ? "" : " of " + pla.name) +
               ", found by complement, would take more than " + std::to_string(kMaxPlaComplementCubes) +
               " cubes: too many to write");
    }
  }
  std::string text = ".i " + std::to_string(pla.inputs) + "\n.o " + std::to_string(pla.outputs) + "\n";
  auto put_names = [&](const char* keyword, const std::vector<std::string>& names) {
    if (names.empty()) return;
    text += keyword;
    for (const std::string& s : names) text += ' ' + s;
    text += '\n';
  };
  put_names(".ilb", pla.input_names);
  put_names(".ob", pla.output_names);
  // The rows of a phase-0 output cover its complement. Said in a comment: as a
  // keyword it would have the output complemented once more when read.
  if (pla.phase.find('0') != std::string::npos) text += "#.phase " + pla.phase + "\n";
  static const char* const types[] = {"f", "fd", "fr", "fdr"};
  text += std::string(".type ") + types[static_cast<int>(type)] + "\n";
  const std::size_t rows = on.size() + (with_dc ? dc.size() : 0) + off.size();
  text += ".p " + std::to_string(rows) + "\n";
  put_rows(text, on, '1', with_off ? '~' : '0');
  if (with_dc) put_rows(text, dc, '-', '~');
  if (with_off) put_rows(text, off, '0', '~');
  text += ".e\n";
  out << text;
}

void write_pla(std::ostream& out, const Pla& header, const std::vector<Cover>& covers, PlaType type) {
  if (covers.size() != header.outputs) refuse("one cover per output is needed");
  for (const Cover& cover : covers)
    for (const Cube& cube : cover.cubes)
      if (cube.width() != header.inputs) refuse("a cube's width differs from .i");
  write_pla(out, header, join_outputs(header.inputs, covers), type);
}

void write_pla(const std::string& path, const Pla& pla, const PlaCover& cover, PlaType type) {
  std::ostringstream text;
  write_pla(text, pla, cover, type);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!(out << text.str()) || !out.flush()) {
    throw Error(MessageId::pla_unwritten, {path});
  }
}

}  // namespace brevot
