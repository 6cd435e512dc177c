// \brief The one table of message texts, and how a message is rendered.
//
// Each entry gives a message's kind and its text in up to three parts:
// the text proper, the closing line the dialogue prints after it ("Program
// terminated." and its variants) and lines that follow that closing line.
// Fields fill the places marked {0}, {1}, ... A message's lines are the
// three parts one per line; its one-line form (an `Error`'s `what()`) is
// the first and the third joined by "; ", without the closing line.
#pragma once

#include <string>

#include "brevot/error.hpp"

namespace brevot {

/// The kind of error message `id` is.
Error::Kind message_kind(MessageId id);

/// Whether the one-line text of `id` opens with the file it is about (its
/// field 0), so that a caller naming the file need not add it again.
bool opens_with_file(MessageId id);

/// The exact lines of `message`, line ends included.
std::string message_lines(const Message& message);

/// The one-line form of `message`, without line end.
std::string message_line(const Message& message);

/// The message of a heuristic's allocation point: module "CUVANT_C", the
/// block's name and the point's number in the heuristic's order.
Message heuristic_point(const std::string& module, const char* block, int number);

}  // namespace brevot
