// \brief The one exception the library throws. Nothing in the library ends
// the process: a front end catches `Error` and decides what to print and
// which exit status to use.
#pragma once

#include <stdexcept>
#include <string>

namespace brevot {

class Error : public std::runtime_error {
 public:
  enum class Kind {
    input,          ///< a malformed problem file or PLA
    limit,          ///< more than 255 variables or 65535 minterms
    out_of_memory,  ///< an allocation failed
    file,           ///< a file could not be opened, read or written
    usage,          ///< a caller's request that cannot be met
  };

  /// `what()` is `message` (one line, no line end); `lines` is the exact
  /// text the dialogue prints for it, line ends included ("Program
  /// terminated." and the like).
  Error(Kind kind, std::string message, std::string lines)
      : std::runtime_error(std::move(message)), kind_(kind), lines_(std::move(lines)) {}

  Kind kind() const { return kind_; }
  const std::string& lines() const { return lines_; }

 private:
  Kind kind_;
  std::string lines_;
};

}  // namespace brevot
