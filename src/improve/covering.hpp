// \brief Unate covering problems of the exact modes: reduction of the matrix
// by essential columns and row and column dominance, and an integer program
// solved by CBC through its library interface.
//
// The solver is driven in-process only: its messages go to a handler that
// drops them, so nothing of it reaches the process's streams. Calls into the
// solver are serialised (one at a time in the process) and start from fixed
// seeds, so a result depends on the problem alone, never on how many threads
// run exact mode at once; only a deadline cuts a search short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "improve/set_cover.hpp"
#include "runtime/deadline.hpp"

namespace brevot::improve {

/// What the reductions leave: the columns chosen on the way (essential, or
/// made so by dominance) and the cyclic core.
struct ReducedMatrix {
  std::vector<std::uint32_t> essential;          ///< matrix columns
  std::vector<std::vector<std::uint32_t>> rows;  ///< core rows over core columns, ascending
  std::vector<std::uint32_t> columns;            ///< core column -> matrix column
};

/// Essential columns, row dominance (a row holding another row's columns is
/// dropped) and column dominance (a column whose rows another column of no
/// more weight holds is dropped), repeated until nothing changes. Every row
/// must hold a column. Checks `deadline` as it goes (throws `runtime::Interrupted`).
ReducedMatrix reduce_matrix(const SetCover& m, const runtime::Deadline& deadline = {});

struct IlpOutcome {
  std::vector<std::uint32_t>
      chosen;             ///< a cover of value below the cutoff, ascending; empty when none was found
  bool finished = false;  ///< search complete: `chosen` is optimal, or no cover is below the cutoff
  double bound = 0.0;     ///< a proven lower bound on the optimum (the cutoff when finished without a cover)
};

/// Minimises obj . x over binary x with every row holding a chosen column and,
/// when `most` >= 0, at most `most` columns chosen; only covers of value below
/// `cutoff` are sought. Stops at the deadline with what it has: the bound is
/// then the root relaxation's when that was solved, else 0. `obj` holds
/// integers >= 0; every row must hold a column. With `most_nodes` >= 0 the
/// search also stops after that many nodes, unfinished: a bound on work
/// that, unlike the deadline, gives the same outcome on every run. With
/// `cuts` false no cut generator runs: on the covering problems of PLA rows
/// they cost more at the root than they save in the search.
IlpOutcome solve_cover_ilp(const std::vector<std::vector<std::uint32_t>>& rows,
                           const std::vector<double>& obj, double most, double cutoff,
                           const runtime::Deadline& deadline, int most_nodes = -1, bool cuts = true);

}  // namespace brevot::improve
