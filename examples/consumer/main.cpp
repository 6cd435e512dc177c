// \brief Reads a problem file, minimises it with the best of the eight
// heuristics, checks the cover and prints it, one cube per line.
#include <brevot/brevot.hpp>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: consumer PROBLEM_FILE\n";
    return 2;
  }
  try {
    const brevot::Problem problem = brevot::read_problem_file(argv[1]);
    const brevot::Result result = brevot::minimise(problem, brevot::Algorithm::all);
    if (!brevot::verify(problem, result.cover).ok) {
      std::cerr << "the cover does not fit the problem\n";
      return 3;
    }
    for (const brevot::Cube& cube : result.cover.cubes) std::cout << cube.text() << '\n';
    std::cerr << result.cover.cost().cubes << " cubes, " << result.cover.cost().literals
              << " literals, heuristic " << brevot::name(result.algorithm) << '\n';
  } catch (const brevot::Error& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
