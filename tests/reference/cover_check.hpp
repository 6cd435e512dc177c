// \brief Whether a cover is a correct cover of its problem.
#pragma once

#include <string>

#include "model/block.hpp"

namespace brevot::reference {

/// Why the cover `s` of the ON array `on` within the ON+DC array `ondc` is
/// not a correct cover, or "" when it is: header n and byte 3 = 0, a block
/// of the cube count's size, cubes of "0", "1" and "X" only, every minterm of
/// every cube in ON+DC, every cube covering an ON minterm no earlier cube
/// covered (so no cube twice), and every ON minterm covered.
std::string cover_fault(const Block& s, const Block& ondc, const Block& on);

}  // namespace brevot::reference
