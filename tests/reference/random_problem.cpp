/*
 * Generates random minimisation problems as text. `random_shape` draws the size parameters, and
 * `random_problem` uses the shape to build ON and DC cube lists around one or two random base
 * terms. `Problem::text` writes n, the ON count and cubes, then the DC count and cubes, one per
 * line. `read_problem` reads such text back into the ON+DC and ON arrays. All randomness comes
 * from the caller's generator, so a seed reproduces a problem.
 */
#include "reference/random_problem.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "io/readf.hpp"

namespace brevot::reference {

namespace {

// Both bounds are inclusive.
unsigned uniform(std::mt19937_64& rng, unsigned lo, unsigned hi) {
  return std::uniform_int_distribution<unsigned>(lo, hi)(rng);
}

double uniform_real(std::mt19937_64& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// uniform_real draws from [0, 1), so p = 0 never gives true and p = 1 always does.
bool chance(std::mt19937_64& rng, double p) { return uniform_real(rng, 0.0, 1.0) < p; }

unsigned x_positions(const std::string& cube) {
  return static_cast<unsigned>(std::count(cube.begin(), cube.end(), 'X'));
}

// The cube keeps fewer X positions than variables (a cube of all X positions
// short-circuits the reader) and no more than `max_x`.
void limit_x(std::mt19937_64& rng, std::string& cube, unsigned max_x) {
  // size - 1 keeps at least one position fixed; n = 3 with max_x = 6 gives a cap of 2. Each round
  // fixes one X, picked at random, to a random bit.
  const unsigned cap = std::min<unsigned>(max_x, static_cast<unsigned>(cube.size()) - 1);
  while (x_positions(cube) > cap) {
    std::vector<std::size_t> xs;
    for (std::size_t i = 0; i < cube.size(); ++i) {
      if (cube[i] == 'X') xs.push_back(i);
    }
    cube[xs[uniform(rng, 0, static_cast<unsigned>(xs.size()) - 1)]] = chance(rng, 0.5) ? '1' : '0';
  }
}

}  // namespace

std::string Problem::text() const {
  std::string t = std::to_string(n) + "\n" + std::to_string(on.size()) + "\n";
  for (const std::string& cube : on) t += cube + "\n";
  t += std::to_string(dc.size()) + "\n";
  for (const std::string& cube : dc) t += cube + "\n";
  return t;
}

ProblemShape random_shape(std::mt19937_64& rng, unsigned max_minterms) {
  ProblemShape shape;
  shape.n = chance(rng, 0.88) ? uniform(rng, 1, 16) : uniform(rng, 17, 64);
  // For n up to 10, or one time in four, every variable up to 16 is active; otherwise 6 to min(n,
  // 14) are.
  shape.active =
      shape.n <= 10 || chance(rng, 0.25) ? std::min(shape.n, 16u) : uniform(rng, 6, std::min(shape.n, 14u));
  shape.clusters = chance(rng, 0.3) ? 2 : 1;
  if (chance(rng, 0.4)) {
    shape.x_rate = 0.0;  // single minterms only
    shape.max_x = 0;
  } else {
    shape.x_rate = uniform_real(rng, 0.1, 0.6);
    shape.max_x = uniform(rng, 1, 6);
  }
  // fraction of the active space the ON list should fill
  const double density = chance(rng, 0.35)   ? uniform_real(rng, 0.02, 0.2)
                         : chance(rng, 0.55) ? uniform_real(rng, 0.2, 0.5)
                                             : uniform_real(rng, 0.5, 0.95);
  const double space = std::ldexp(1.0, static_cast<int>(shape.active));
  const double target = std::min<double>(max_minterms, std::max(1.0, density * space));
  const double per_cube =
      std::ldexp(1.0, static_cast<int>(std::min<double>(shape.max_x, shape.x_rate * shape.active)));
  // Example: 10 active variables at density 0.3 give a target of 307, if max_minterms allows;
  // x_rate 0.3 and max_x 6 give 2^3 = 8 minterms a cube, so 38 ON cubes. One time in fifty there
  // are none.
  shape.on_cubes = chance(rng, 0.02) ? 0 : std::max(1u, static_cast<unsigned>(target / per_cube));
  if (chance(rng, 0.35)) {
    shape.dc_cubes = 0;
  } else {
    // The DC count is a fraction of the ON count but at least 1, even with no ON cubes; dc_from_on
    // = 0 makes every DC cube fresh.
    shape.dc_cubes = std::max(1u, static_cast<unsigned>(shape.on_cubes * uniform_real(rng, 0.1, 0.8)));
    shape.dc_from_on = chance(rng, 0.5) ? 0.0 : uniform_real(rng, 0.2, 0.9);
  }
  if (chance(rng, 0.04)) {
    // a star: minterms with 8 to 48 neighbours
    if (chance(rng, 0.6)) shape.n = uniform(rng, 17, 64);
    // A star needs at least 8 variables, and n may first be widened to 17-64.
    if (shape.n >= 8) shape.star = uniform(rng, 8, std::min(shape.n, 48u));
  }
  return shape;
}

Problem random_problem(std::mt19937_64& rng, const ProblemShape& shape) {
  Problem p;
  p.n = shape.n;
  const unsigned n = shape.n;
  // base terms and active variables, in text positions (0 is variable n - 1)
  std::vector<std::string> bases;
  for (unsigned k = 0; k < std::max(1u, shape.clusters); ++k) {
    std::string base(n, '0');
    for (char& ch : base) ch = chance(rng, 0.5) ? '1' : '0';
    bases.push_back(base);
  }
  std::vector<unsigned> positions(n);
  std::iota(positions.begin(), positions.end(), 0u);
  std::shuffle(positions.begin(), positions.end(), rng);
  // Only the first `active` positions of a random permutation vary; the rest keep their base bits,
  // which keeps cubes near a base term.
  positions.resize(std::min(shape.active, n));

  auto fresh_cube = [&]() {
    std::string cube = bases[uniform(rng, 0, static_cast<unsigned>(bases.size()) - 1)];
    for (unsigned v : positions) {
      cube[v] = chance(rng, shape.x_rate) ? 'X' : (chance(rng, 0.5) ? '1' : '0');
    }
    limit_x(rng, cube, shape.max_x);
    return cube;
  };
  // A variant of a cube: one active position changed (a bit flipped, an X
  // fixed, or a bit freed).
  auto variant = [&](std::string cube) {
    const unsigned v = positions[uniform(rng, 0, static_cast<unsigned>(positions.size()) - 1)];
    if (cube[v] == 'X') {
      cube[v] = chance(rng, 0.5) ? '1' : '0';
    } else if (chance(rng, 0.3)) {
      cube[v] = 'X';
    } else {
      cube[v] = cube[v] == '1' ? '0' : '1';
    }
    // The cap of at least 1 keeps an X just freed here even when the shape allows none.
    limit_x(rng, cube, std::max(shape.max_x, 1u));
    return cube;
  };

  for (unsigned k = 0; k < shape.on_cubes; ++k) p.on.push_back(fresh_cube());
  if (shape.star > 0) {
    // the first base term, its neighbours in `star` variables (ON or DC), and
    // some terms at distance 2 through two of those variables
    std::vector<unsigned> arms(n);
    std::iota(arms.begin(), arms.end(), 0u);
    std::shuffle(arms.begin(), arms.end(), rng);
    arms.resize(std::min(shape.star, n));
    const std::string& centre = bases[0];
    auto flipped = [](std::string t, unsigned v) {
      t[v] = t[v] == '1' ? '0' : '1';
      return t;
    };
    p.on.push_back(centre);
    // Each arm is the centre with one variable flipped, put in ON seven times in ten.
    for (unsigned v : arms) (chance(rng, 0.7) ? p.on : p.dc).push_back(flipped(centre, v));
    const unsigned pairs = uniform(rng, 0, static_cast<unsigned>(arms.size()));
    for (unsigned k = 0; k < pairs; ++k) {
      const unsigned v = arms[uniform(rng, 0, static_cast<unsigned>(arms.size()) - 1)];
      const unsigned w = arms[uniform(rng, 0, static_cast<unsigned>(arms.size()) - 1)];
      // Draws with v = w add nothing, so fewer than `pairs` terms may appear.
      if (v != w) (chance(rng, 0.5) ? p.on : p.dc).push_back(flipped(flipped(centre, v), w));
    }
  }
  for (unsigned k = 0; k < shape.dc_cubes; ++k) {
    if (!p.on.empty() && chance(rng, shape.dc_from_on)) {
      const std::string& from = p.on[uniform(rng, 0, static_cast<unsigned>(p.on.size()) - 1)];
      // One DC cube in five taken from ON repeats that ON cube exactly; the rest are variants of
      // it.
      p.dc.push_back(chance(rng, 0.2) ? from : variant(from));
    } else {
      p.dc.push_back(fresh_cube());
    }
  }
  return p;
}

std::optional<ProblemArrays> read_problem(const std::string& text) {
  std::istringstream in(text);
  ProblemReader fp{in, "random problem"};
  Minterms m = read_minterms(fp);
  // A problem the reader flags as having an all-X cube yields no arrays.
  if (m.all_x != Minterms::AllX::none) return std::nullopt;
  return ProblemArrays{std::move(m.ondc), std::move(m.on)};
}

}  // namespace brevot::reference
