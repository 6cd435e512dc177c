// \brief The cost of one call: minimises the README's 4-input example COUNT
// times through the library and prints the seconds taken (wall clock, then
// the process's CPU time), the figures bench/python_bench.py sets beside the
// same calls from Python.
//
//     brevot_call_bench [COUNT [ALGORITHM]]     (default 10000 best)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "brevot/brevot.hpp"

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
  const std::optional<brevot::Algorithm> algorithm = brevot::parse_algorithm(argc > 2 ? argv[2] : "best");
  if (count <= 0 || !algorithm) {
    std::fprintf(stderr, "usage: brevot_call_bench [COUNT [ALGORITHM]]\n");
    return 2;
  }
  brevot::Problem problem;
  problem.n = 4;
  for (const char* cube : {"0X0X", "110X", "0111"}) problem.on.emplace_back(cube);
  for (const char* cube : {"1111", "0011"}) problem.dc.emplace_back(cube);
  std::size_t cubes = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  for (long k = 0; k < count; ++k) cubes += brevot::minimise(problem, *algorithm).cover.cubes.size();
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %.6f %zu\n", seconds, cpu, cubes);
  return 0;
}
