// \brief brevot_pla_bench's --mode: the library's best or exact mode on whole
// PLAs, beside the standard minimiser's default or exact mode.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct PlaModeOptions {
  std::string mode;     ///< best or exact
  std::string against;  ///< the other binary; empty: none
  std::string program;  ///< our command line, timed as a whole process; empty: none
  double against_limit = 60;
  double limit = 60;
  unsigned threads = 1;
  std::vector<std::filesystem::path> files;
};

/// What the other binary gave: its rows and literals when it finished in time.
struct Theirs {
  bool finished = false;
  std::size_t rows = 0, literals = 0;
  double seconds = 0, cpu = 0;
};

/// Runs `binary` `args`... `pla`, ended by SIGALRM after `limit` seconds (the
/// timer survives exec). Wall time of the whole process, and its processor
/// time; the rows and literals of the PLA it writes on standard output.
Theirs run_binary(const std::string& binary, const std::vector<std::string>& args,
                  const std::filesystem::path& pla, double limit);

/// One row per PLA and the summary lines on standard output; 1 when a cover
/// was wrong or a bound above its rows, else 0.
int run_pla_mode(const PlaModeOptions& options);
