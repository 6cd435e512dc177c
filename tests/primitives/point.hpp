// \brief The allocation points of the block primitives: texts of their own,
// given whole (the program's points are events of the message table).
#pragma once

#include <string>
#include <string_view>

#include "brevot/error.hpp"

namespace brevot {

/// The point that fails with exactly `lines`.
inline Message primitive_point(std::string_view lines) {
  return {MessageId::alloc_verbatim, {std::string(lines.substr(0, lines.find('\n'))), std::string(lines)}};
}

}  // namespace brevot
