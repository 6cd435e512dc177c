// \brief Functions as sets of cubes: cofactor, tautology, complement, sharp
// and the containment tests built on them, never expanding minterms.
//
// A multi-output set of cubes F stands for one function per output k: the
// union of the input parts of the cubes that feed k. Every operation here
// works on all outputs at once: the tautology of F means that every output
// of F is 1 everywhere; the complement of F holds, for each output, the
// minterms where that output of F is 0.
//
// Tautology and complement are the unate recursive algorithms: split on the
// most binate input (the output part is split like one more variable with
// several values), with the unate reductions, and merge the two halves of a
// complement back into as few cubes as the split allows.
//
// Work that can grow large (complement, sharp) takes a `Deadline` and checks
// it as it goes; it throws `runtime::Interrupted` when the deadline passes.
#pragma once

#include <cstddef>
#include <memory>

#include "model/cube_set.hpp"
#include "runtime/deadline.hpp"

namespace brevot::model {

/// The cofactor of `f` by the cube `c`: the cubes of `f` that meet `c`, each
/// made free in every input that `c` fixes and restricted to `c`'s outputs
/// (outputs outside `c` are set, so they never block a tautology).
CubeSet cofactor(const CubeSet& f, const Word* c);

/// True when every output of `f` is 1 for every input.
bool tautology(const CubeSet& f, const runtime::Deadline& deadline = {});

/// True when every minterm of every output of `c` lies in `f`.
bool covers(const CubeSet& f, const Word* c, const runtime::Deadline& deadline = {});
/// True when every cube of `g` lies in `f`.
bool covers(const CubeSet& f, const CubeSet& g, const runtime::Deadline& deadline = {});

/// Many containment tests over cubes of one shape: the tautology
/// recursion's buffers are kept from one call to the next, so a loop of
/// tests (irredundant, verification) allocates only while they grow. One
/// object per thread. Every call throws `runtime::Interrupted` once the
/// deadline has passed (checked now and then inside the recursion).
class Containment {
 public:
  explicit Containment(const Shape& s, const runtime::Deadline& deadline = {});
  ~Containment();
  Containment(Containment&&) noexcept;
  Containment& operator=(Containment&&) noexcept;

  const Shape& shape() const { return shape_; }
  /// The deadline the following calls keep.
  void set_deadline(const runtime::Deadline& deadline);
  bool tautology(const CubeSet& f);
  /// covers(f, c) with cube `skip` of `f` left out (CubeSet::npos: none).
  bool covers(const CubeSet& f, const Word* c, std::size_t skip = CubeSet::npos);
  /// Whether `c` lies in the union of `f` (but its cube `skip`) and `also`:
  /// e.g. a cover without one of its cubes, and the don't-cares.
  bool covers(const CubeSet& f, const CubeSet& also, const Word* c, std::size_t skip = CubeSet::npos);

 private:
  class Tautology;
  Shape shape_;
  std::unique_ptr<Tautology> solver_;
};

/// The complement of `f`: per output, the minterms where that output of `f`
/// is 0. No cube of the result meets `f`, and none contains another.
CubeSet complement(const CubeSet& f, const runtime::Deadline& deadline = {});
/// The same into `out`, or false (`out` unchanged) once some list of cubes
/// the recursion builds would hold more than `max_cubes`: a bound on work
/// and memory that does not depend on time.
bool complement(const CubeSet& f, std::size_t max_cubes, CubeSet& out,
                const runtime::Deadline& deadline = {});

/// a # b: the minterms of `a` outside `b`, as cubes.
CubeSet sharp(const CubeSet& a, const CubeSet& b, const runtime::Deadline& deadline = {});

/// Every pairwise intersection of a cube of `a` with a cube of `b` that is not empty.
CubeSet intersection(const CubeSet& a, const CubeSet& b);

/// Removes every cube contained in another cube of `f` (of two equal cubes the
/// first stays). Order of what stays is kept.
void remove_contained(CubeSet& f);

/// Output k of `f` alone, as a set of cubes with one output.
CubeSet output_function(const CubeSet& f, unsigned k);

}  // namespace brevot::model
