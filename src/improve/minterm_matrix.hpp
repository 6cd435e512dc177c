// \brief The covering matrix over a function's ON minterms: a row for every ON
// minterm a column holds, numbered in the order they are first met, and a
// column for every cube added that holds one. Exact mode adds the primes,
// the irredundant pass the cubes that are not essential.
#pragma once

#include <cstdint>
#include <vector>

#include "improve/function.hpp"
#include "improve/set_cover.hpp"

namespace brevot::improve {

template <int W>
class MintermMatrix {
 public:
  explicit MintermMatrix(const Function<W>& f) : f_(f), row_of_(f.on_count(), -1) {}

  /// Adds `c` as the next column, weighted by its literals, holding those of
  /// its ON minterms (by index) that `wanted` accepts; false, and no column,
  /// when there is none.
  template <class Wanted>
  bool add_column(const Cb<W>& c, Wanted&& wanted) {
    const std::uint32_t col = m_.columns;
    bool useful = false;
    f_.walk(c, [&](std::int32_t i) {
      if (i >= 0 && static_cast<std::uint32_t>(i) < f_.on_count() && wanted(i)) {
        if (row_of_[i] < 0) {
          row_of_[i] = static_cast<std::int32_t>(m_.rows.size());
          m_.rows.emplace_back();
        }
        m_.rows[row_of_[i]].push_back(col);
        useful = true;
      }
      return true;
    });
    if (useful) {
      ++m_.columns;
      m_.weight.push_back(f_.n() - static_cast<unsigned>(c.free_count()));
    }
    return useful;
  }

  /// The matrix built so far; its rows hold their columns in ascending order.
  SetCover& matrix() { return m_; }

 private:
  const Function<W>& f_;
  std::vector<std::int32_t> row_of_;  ///< the row of each ON minterm, or -1
  SetCover m_;
};

}  // namespace brevot::improve
