// \brief Prime generation by recursive splitting on binate variables.
#include "improve/primes.hpp"

#include <algorithm>

namespace brevot::improve {

namespace {

/// Keeps the cubes not contained in another (one of equal cubes).
template <int W>
CbList<W> maximal(CbList<W> f, std::chrono::steady_clock::time_point deadline) {
  // Sorting by free count, most first, places every cube after the cubes with more free variables,
  // so the single pass below only needs to test a cube against those already kept. Equal counts
  // fall back to `operator<`, which makes equal cubes adjacent for `unique`.
  std::sort(f.begin(), f.end(), [](const Cb<W>& a, const Cb<W>& b) {
    int x = a.free_count(), y = b.free_count();
    return x != y ? x > y : a < b;
  });
  f.erase(std::unique(f.begin(), f.end()), f.end());
  CbList<W> out;
  std::size_t steps = 0;
  for (const auto& c : f) {
    bool inside = false;
    for (const auto& k : out) {
      if (k.contains(c)) {
        inside = true;
        break;
      }
    }
    // `steps` counts containment tests. The clock is read only once about 4,194,304 (1 << 22)
    // tests have accumulated, so the deadline check costs almost nothing per cube.
    steps += out.size();
    if (steps > (1u << 22)) {
      steps = 0;
      if (std::chrono::steady_clock::now() > deadline) throw OutOfTime{};
    }
    if (!inside) out.push_back(c);
  }
  return out;
}

/// Most candidate primes held at once (32 MiB of the widest cubes).
inline constexpr std::size_t kMostCandidates = std::size_t{1} << 19;

// Holds the variable count, the mask `all` of the n variable bits, and the deadline. `all_primes`
// fills `all` before the first call to `run`, and every level of the recursion shares these three
// values.
template <int W>
struct PrimeSearch {
  unsigned n;
  Bits<W> all;
  std::chrono::steady_clock::time_point deadline;

  CbList<W> run(CbList<W> f) {
    // An empty list has no primes, and a single cube is its own only prime.
    if (f.size() <= 1) return f;
    for (const auto& c : f) {
      // A cube free in every variable covers the whole space, so it is the one prime and no split
      // is needed.
      if (c.fr == all) return {c};
    }
    std::vector<std::uint32_t> zeros(n, 0), ones(n, 0);
    for (const auto& c : f) {
      // A cube has the literal 0 on v where v is neither free nor set in `val`, so those bits are
      // counted as zeros and the `val` bits as ones.
      minus(all, c.fr | c.val).each([&](unsigned v) { ++zeros[v]; });
      c.val.each([&](unsigned v) { ++ones[v]; });
    }
    unsigned pick = n;
    for (unsigned v = 0; v < n; ++v) {
      if (zeros[v] == 0 || ones[v] == 0) continue;
      // Only variables that appear with both literals qualify. The one in the most cubes wins, and
      // ties go to the more balanced variable: zeros 2 and ones 2 beat zeros 3 and ones 1, since
      // both total 4.
      if (pick == n || zeros[v] + ones[v] > zeros[pick] + ones[pick] ||
          (zeros[v] + ones[v] == zeros[pick] + ones[pick] &&
           std::min(zeros[v], ones[v]) > std::min(zeros[pick], ones[pick])))
        pick = v;
    }
    // Every variable is unate here, so the primes are exactly the maximal cubes.
    if (pick == n) return maximal(std::move(f), deadline);
    if (std::chrono::steady_clock::now() > deadline) throw OutOfTime{};
    const unsigned v = pick;
    CbList<W> f0, f1;
    for (const auto& c : f) {
      // Cubes free in v belong to both cofactors. A v=0 cube goes to f0 with v made free, and a
      // v=1 cube goes to f1 through `raised`.
      if (c.fr.bit(v)) {
        f0.push_back(c);
        f1.push_back(c);
      } else if (c.val.bit(v)) {
        f1.push_back(c.raised(v));
      } else {
        f0.push_back(c);
        f0.back().fr.set(v);
      }
    }
    // Releasing f's storage before recursing keeps only the two cofactor lists alive at each
    // depth.
    f.clear();
    f.shrink_to_fit();
    CbList<W> p0 = run(std::move(f0));
    CbList<W> p1 = run(std::move(f1));
    CbList<W> merged;
    std::size_t steps = 0;
    for (const auto& a : p0) {
      for (const auto& b : p1) {
        // The intersection of a prime from each half unites the fixed values and keeps only the
        // variables free in both.
        if (a.intersects(b)) merged.push_back(Cb<W>{a.val | b.val, a.fr & b.fr});
      }
      // Past this size the sort and the containment checks alone would
      // outrun any time limit: the function has too many primes to list.
      if (merged.size() > kMostCandidates) throw OutOfTime{};
      steps += p1.size();
      if (steps > (1u << 22)) {
        steps = 0;
        if (std::chrono::steady_clock::now() > deadline) throw OutOfTime{};
      }
    }
    // Primes of the 0 half get back the literal v=0, since v is no longer free and its `val` bit
    // stays clear.
    for (auto a : p0) {
      a.fr.reset(v);
      merged.push_back(a);
    }
    // Primes of the 1 half get back the literal v=1.
    for (auto b : p1) {
      b.fr.reset(v);
      b.val.set(v);
      merged.push_back(b);
    }
    // The maximal pass drops fixed-literal primes contained in some intersection, along with
    // duplicate products.
    return maximal(std::move(merged), deadline);
  }
};

}  // namespace

template <int W>
CbList<W> all_primes(CbList<W> cubes, unsigned n, std::chrono::steady_clock::time_point deadline) {
  // The mask `all` starts empty and gets one bit per variable, and the input is reduced to its
  // maximal cubes before the search.
  PrimeSearch<W> s{n, {}, deadline};
  for (unsigned v = 0; v < n; ++v) s.all.set(v);
  return s.run(maximal(std::move(cubes), deadline));
}

// Explicit instantiations for the widths 1, 2 and 4, since the template is defined only in this
// file.
template CbList<1> all_primes(CbList<1>, unsigned, std::chrono::steady_clock::time_point);
template CbList<2> all_primes(CbList<2>, unsigned, std::chrono::steady_clock::time_point);
template CbList<4> all_primes(CbList<4>, unsigned, std::chrono::steady_clock::time_point);

}  // namespace brevot::improve
