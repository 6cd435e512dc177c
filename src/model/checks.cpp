/*
 * Validates a problem and pairs of cubes, throwing Error with the message's arguments when a limit
 * or a width is broken.
 */
#include "model/checks.hpp"

#include <string>

#include "brevot/error.hpp"

namespace brevot {

void check_problem(const Problem& problem) {
  if (problem.n > kMaxVariables) throw Error(MessageId::too_many_variables);
  if (problem.n == 0) throw Error(MessageId::no_variables);
  for (const auto* list : {&problem.on, &problem.dc}) {
    for (const Cube& cube : *list) {
      // The first bad cube stops the check, ON cubes before DC; the message names its text, its
      // width and n.
      if (cube.width() != problem.n) {
        throw Error(MessageId::cube_width,
                    {cube.text(), std::to_string(cube.width()), std::to_string(problem.n)});
      }
    }
  }
}

void check_same_width(const Cube& a, const Cube& b) {
  if (a.width() != b.width()) throw Error(MessageId::cube_widths, {a.text(), b.text()});
}

}  // namespace brevot
