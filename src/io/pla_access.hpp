// \brief The packed cubes behind a `PlaCover`, for the library's own code.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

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

/// Rows of a PLA joined output by output as `join_outputs` joins covers:
/// in order of first appearance, cubes with the same input part one row
/// feeding all their outputs. One output's cubes are added at a time, as
/// cube strings or as packed cubes (their input parts), so that no more
/// than one output's cover need be made at once.
class OutputJoin {
 public:
  OutputJoin(unsigned inputs, unsigned outputs);
  /// Output k's cubes; throws `Error` for a cube not `inputs` wide.
  void add(unsigned k, const Cover& cover);
  /// Output k's cubes: the input parts of `set`'s cubes (any outputs).
  void add(unsigned k, const model::CubeSet& set);
  /// The joined rows.
  PlaCover take() { return pla_cover(std::move(rows_)); }

 private:
  // Output k fed by the row with the input part in `scratch_`.
  void feed(unsigned k);
  model::CubeSet rows_;
  std::vector<model::Word> scratch_;
  std::unordered_multimap<std::uint64_t, std::size_t> row_of_;  // by a hash of the input part
};

}  // namespace brevot
