// \brief The whole public interface of the BREVOT library.
#pragma once

#include "brevot/cube.hpp"
#include "brevot/error.hpp"
#include "brevot/io.hpp"
#include "brevot/minimise.hpp"
#include "brevot/pla.hpp"
#include "brevot/problem.hpp"

namespace brevot {
/// The library's version, "MAJOR.MINOR.PATCH".
inline constexpr const char* kVersion = "1.1.0";
}  // namespace brevot
