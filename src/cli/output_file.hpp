// \brief Writing a whole output (-o, --svg) to a path without harming what is
// there: a regular file is replaced atomically and keeps its mode and owner, a
// character device or FIFO is written through, a symbolic link is followed.
#pragma once

#include <string>
#include <string_view>

namespace brevot::cli {

/// Writes `text` to `path`, following symbolic links to the path they name
/// (a link is never replaced). What is found there decides how:
/// - nothing: a new regular file, of mode 0666 less the umask;
/// - a regular file: a temporary file beside it takes the text, is synced
///   to disk, is given the file's mode (and owner, where permitted), then
///   renamed over it, so that readers see the old or the new text whole;
/// - a regular file of several names (hard links): written in place, so that
///   every name keeps showing the one file;
/// - a character device or a FIFO: opened and written in place (a FIFO
///   waits for its reader);
/// - anything else (a directory, a block device, a socket): not written.
/// Returns an empty string on success, otherwise why nothing (or not
/// everything) was written: "PATH: reason".
std::string write_output_file(const std::string& path, std::string_view text);

}  // namespace brevot::cli
