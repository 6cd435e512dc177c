// \brief Problem files as `Problem` values, read with the dialogue's own
// reader so that every rule and message is the same.
#include <string_view>

#include "brevot/error.hpp"
#include "brevot/io.hpp"
#include "io/problem_text.hpp"
#include "io/readf.hpp"
#include "model/checks.hpp"

namespace brevot {

namespace {

Problem read_problem(ProblemReader& reader, const std::string& name) {
  std::vector<std::string> on;
  std::vector<std::string> dc;
  reader.cubes[0] = &on;
  reader.cubes[1] = &dc;
  // Read as the dialogue reads it: its limits and messages are the same.
  const Minterms minterms = read_minterms(reader);
  Problem problem;
  problem.n = minterms.n;
  problem.name = name;
  problem.on.reserve(on.size());
  for (const std::string& cube : on) problem.on.emplace_back(cube);
  problem.dc.reserve(dc.size());
  for (const std::string& cube : dc) problem.dc.emplace_back(cube);
  return problem;
}

}  // namespace

Problem read_problem_file(std::istream& in, const std::string& name) {
  ProblemReader reader(in, name);  // the stream is read whole first, bounded
  return read_problem(reader, name);
}

Problem read_problem_file(const std::string& path) {
  std::string text;
  if (!read_problem_text(path, text)) throw Error(MessageId::open_failed, {path});
  ProblemReader reader(std::string_view(text), path);
  return read_problem(reader, path);
}

std::string problem_file_text(const Problem& problem) {
  std::string text = std::to_string(problem.n) + "\n";
  for (const auto* list : {&problem.on, &problem.dc}) {
    text += std::to_string(list->size());
    text += '\n';
    for (const Cube& cube : *list) {
      text += cube.text();
      text += '\n';
    }
  }
  return text;
}

void write_problem_file(std::ostream& out, const Problem& problem) {
  check_problem(problem);
  out << problem_file_text(problem);
}

}  // namespace brevot
