// \brief The lower bound on the cube count: greedy pairwise incompatible ON minterms.
#include "improve/lower_bound.hpp"

#include <algorithm>
#include <numeric>

#include "improve/improve.hpp"

namespace brevot::improve {

template <int W>
std::vector<std::uint32_t> incompatible_minterms(const Function<W>& f, const runtime::Deadline& deadline) {
  const std::uint32_t on = f.on_count();
  // The directions in which each ON minterm has an ON or DC neighbour: two
  // minterms fit in one implicant only if they differ in such directions of both.
  std::vector<Bits<W>> dirs(on);
  std::vector<std::uint32_t> order(on);
  for (std::uint32_t i = 0; i < on; ++i) {
    if (i % 1024 == 0 && deadline.passed()) return {};
    Bits<W> m = f.minterm(i);
    const std::uint64_t h = f.key(m);
    for (unsigned v = 0; v < f.n(); ++v) {
      m.flip(v);
      if (f.find_keyed(m, h ^ f.flip_key(v)) >= 0) dirs[i].set(v);
      m.flip(v);
    }
  }
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return dirs[a].count() < dirs[b].count(); });
  std::vector<std::uint32_t> chosen;
  std::vector<char> in(f.size(), 0);
  auto compatible = [&](std::uint32_t a, std::uint32_t b) {
    Bits<W> d = f.minterm(a) ^ f.minterm(b);
    if (!d.subset_of(dirs[a]) || !d.subset_of(dirs[b])) return false;
    return f.implicant(Cb<W>{minus(f.minterm(a), d), d});
  };
  std::uint32_t looked = 0;
  for (std::uint32_t i : order) {
    if (++looked % 64 == 0 && deadline.passed()) break;
    bool clash = false;
    int k = dirs[i].count();
    // Look up the minterms within reach when there are fewer of them than
    // chosen minterms to compare with.
    if (k < 20 && (std::size_t{16} << k) <= chosen.size()) {
      f.walk(Cb<W>{minus(f.minterm(i), dirs[i]), dirs[i]}, [&](std::int32_t j) {
        if (j >= 0 && in[j] && compatible(i, static_cast<std::uint32_t>(j))) clash = true;
        return !clash;
      });
    } else {
      for (std::uint32_t s : chosen) {
        if (compatible(i, s)) {
          clash = true;
          break;
        }
      }
    }
    if (!clash) {
      chosen.push_back(i);
      in[i] = 1;
    }
  }
  return chosen;
}

template std::vector<std::uint32_t> incompatible_minterms(const Function<1>&, const runtime::Deadline&);
template std::vector<std::uint32_t> incompatible_minterms(const Function<2>&, const runtime::Deadline&);
template std::vector<std::uint32_t> incompatible_minterms(const Function<4>&, const runtime::Deadline&);

std::size_t cube_lower_bound(const Problem& problem, const runtime::Deadline& deadline) {
  Space space(problem);
  if (space.empty) return 0;
  return with_width(space.n(), [&](auto w) -> std::size_t {
    Function<decltype(w)::value> f(problem, space);
    // Any ON minterm needs a cube.
    return std::max<std::size_t>(incompatible_minterms(f, deadline).size(), f.on_count() > 0 ? 1 : 0);
  });
}

}  // namespace brevot::improve
