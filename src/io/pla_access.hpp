// \brief The packed cubes behind a `PlaCover`, for the library's own code.
#pragma once

#include <functional>

#include "brevot/pla.hpp"
#include "model/cube_set.hpp"

namespace brevot {

struct PlaCover::Impl {
  model::CubeSet set;
};

namespace detail {

struct PlaCoverAccess {
  static model::CubeSet& set(PlaCover& c) { return c.impl_->set; }
  static const model::CubeSet& set(const PlaCover& c) { return c.impl_->set; }
  static PlaCover make(model::CubeSet set) {
    PlaCover c;
    c.impl_->set = std::move(set);
    return c;
  }
};

}  // namespace detail

inline model::CubeSet& cubes(PlaCover& c) { return detail::PlaCoverAccess::set(c); }
inline const model::CubeSet& cubes(const PlaCover& c) { return detail::PlaCoverAccess::set(c); }
inline PlaCover pla_cover(model::CubeSet set) { return detail::PlaCoverAccess::make(std::move(set)); }

/// `join_outputs` of `outputs` covers taken one at a time: `cover_of(k,
/// scratch)` gives output k's cover, held elsewhere or built into `scratch`,
/// so that no more than one is made at once.
PlaCover join_outputs(unsigned inputs, unsigned outputs,
                      const std::function<const Cover*(unsigned, Cover&)>& cover_of);

}  // namespace brevot
