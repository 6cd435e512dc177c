// \brief The one exception the library throws, and the message it carries.
//
// Nothing in the library ends the process: a front end catches `Error` and
// decides what to print and which exit status to use. An error is data: a
// message id and the fields that fill its text (a file name, a line
// number). The texts are kept in one table inside the library; `lines()`
// renders the dialogue's exact lines from it and `what()` the one-line form.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevot {

/// Every message the program can end with; the fields each one takes are
/// listed beside it, in order.
enum class MessageId : std::uint16_t {
  none,  ///< no message (an allocation point a heuristic does not have)
  // Problem input.
  too_many_variables,
  too_many_minterms,
  malformed_problem,   ///< {file, line, fault}
  problem_too_large,   ///< {file, bound}: larger than the largest problem file
  input_too_large,     ///< {file, bound}: larger than the largest input read
  open_failed,         ///< {file}
  read_failed,         ///< {file}
  write_failed,        ///< {file}
  in_dat_unavailable,  ///< keyboard entry cannot create in.dat
  // Problems built by callers.
  no_variables,
  cube_width,      ///< {cube, its width, n}
  cube_character,  ///< {the written cube}
  cube_widths,     ///< {cube, cube}: two cubes of different widths
  cube_position,   ///< {cube, variable}: a variable the cube does not have
  call_refused,    ///< {function, fault}: a call whose arguments do not fit together
  row_width,       ///< {cube width, inputs}: a cube of another width joined into PLA rows
  // PLAs.
  malformed_pla,    ///< {file, line, fault}
  pla_unopened,     ///< {file, reason}
  nothing_to_read,  ///< {file}: a stream without a buffer
  pla_unwritten,    ///< {file}
  // Karnaugh maps.
  map_inputs,  ///< {function, n}: more inputs than a map shows
  map_names,   ///< not one name per input
  // The dialogue's own ends.
  dialogue_input_unopened,   ///< {file}
  dialogue_output_unopened,  ///< {file}
  out_of_memory,             ///< memory refused where no point has lines of its own
  stdout_failed,
  // Allocation points: one event per place the program asks for memory.
  alloc_readk_cube,
  alloc_fprtin_cube,
  alloc_copy_on,
  alloc_readf_variables,
  alloc_readf_array,
  alloc_readf_count,
  alloc_readf_cube,
  alloc_readf_x_list,
  alloc_readf_cube_chars,
  alloc_readf_base_term,
  alloc_readf_grow_single,
  alloc_readf_grow_base,
  alloc_readf_hold,
  alloc_readf_grow_expanded,
  alloc_heuristic,         ///< {module, block, number}
  alloc_heuristic_counts,  ///< {module, block, number, n, count}
  alloc_verbatim,          ///< {one line, lines}: a point whose text its caller gives whole
};

/// A message id with its fields.
struct Message {
  MessageId id = MessageId::none;
  std::vector<std::string> fields;

  bool present() const { return id != MessageId::none; }
};

class Error : public std::runtime_error {
 public:
  enum class Kind {
    input,          ///< a malformed problem file or PLA
    limit,          ///< more than 255 variables or 65535 minterms
    out_of_memory,  ///< an allocation failed
    file,           ///< a file could not be opened, read or written
    usage,          ///< a caller's request that cannot be met
  };

  /// The error of message `id`, its kind the one the table gives it.
  explicit Error(MessageId id, std::vector<std::string> fields = {});
  explicit Error(Message message);

  Kind kind() const { return kind_; }
  MessageId id() const { return message_.id; }
  const std::vector<std::string>& fields() const { return message_.fields; }
  const Message& message() const { return message_; }
  /// The exact text the dialogue prints for it, line ends included
  /// ("Program terminated." and the like).
  std::string lines() const;

 private:
  Kind kind_;
  Message message_;
};

}  // namespace brevot
