/*
 * Writes results through TextFile, which gathers text in pending_ and hands it to stdio in chunks,
 * raising write_failed with the file name when a write, flush or close fails. fprtin and
 * echo_block echo the cube words of both lists of a problem text, headed as ON and DC arrays.
 * fprtout sends each cube line to stdout and to a TextFile. run_report formats the timings, cube
 * count and memory figure.
 */
#include "io/result_file.hpp"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "io/problem_text.hpp"
#include "runtime/memory.hpp"

namespace brevot {

TextFile::~TextFile() {
  // During unwinding nothing may throw, so the pending text is dropped and the stream closed
  // without checking.
  if (std::uncaught_exceptions() > 0) {
    // Leaving because of an error: what is still pending is dropped, as a
    // program ending at once would drop it, and nothing more can fail.
    pending_.clear();
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
    return;
  }
  close();
}

bool TextFile::open(const std::string& name, const char* mode) {
  close();
  std::FILE* f = std::fopen(name.c_str(), mode);
  if (f == nullptr) return false;
  // stdio opens a directory for reading; it is no text file all the same.
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  f_ = f;
  name_ = name;
  return true;
}

void TextFile::lock() {
  if (f_ == nullptr) return;
  // Retries only while the lock is interrupted by a signal.
  while (flock(fileno(f_), LOCK_EX) != 0 && errno == EINTR) {
  }
}

void TextFile::unlock() {
  if (f_ != nullptr) flock(fileno(f_), LOCK_UN);
}

void TextFile::put(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kChunk) write_pending();
}

void TextFile::put(char c) {
  pending_.push_back(c);
  if (pending_.size() >= kChunk) write_pending();
}

void TextFile::write_pending() {
  if (pending_.empty()) return;
  const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), f_) == pending_.size();
  // Cleared before any throw, so a later close does not write the same text again.
  pending_.clear();
  if (!ok || std::fflush(f_) != 0) write_failed();
}

void TextFile::flush() { write_pending(); }

void TextFile::close() {
  if (f_ == nullptr) return;
  write_pending();
  std::FILE* f = f_;
  // f_ is emptied before fclose, so a throw from write_failed leaves nothing for the destructor to
  // close twice.
  f_ = nullptr;
  // The stream's error flag must be read before fclose, after which the stream is gone.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    write_failed();
  }
}

void TextFile::write_failed() {
  // The stream is left as it is: whatever it still buffers cannot be written.
  throw Error(MessageId::write_failed, {name_});
}

void fprtin(std::istream& in, std::string& out, int ondc) {
  alloc_point(MessageId::alloc_fprtin_cube);
  long long number = 0;
  // Reads whitespace-separated words, not lines: for "3 2 1X0 011 0" the ON pass skips 3, reads
  // count 2 and echoes 1X0 and 011; the DC pass reads count 0 and echoes nothing.
  if (ondc == 0 && !(in >> number)) return;  // the number of variables, not echoed
  long long p = 0;
  // A missing or negative count ends the echo of that list.
  if (!(in >> p) || p < 0) return;
  std::string word;
  for (long long i = 0; i < p && (in >> word); ++i) {
    out += word;
    out += '\n';
  }
}

std::string echo_block(std::string_view text) {
  TextStream in(text);
  std::string out = "ON ARRAY\n--------\n";
  fprtin(in, out, 0);
  out += "\nDC ARRAY\n--------\n";
  fprtin(in, out, 1);
  out += '\n';
  return out;
}

void fprtout(std::span<const std::string> s, TextFile& out) {
  for (const std::string& cube : s) {
    for (const char c : cube) {
      // Every character goes both to stdout and to the file, so the two copies match.
      std::fputc(static_cast<unsigned char>(c), stdout);
      out.put(c);
    }
    std::fputc('\n', stdout);
    out.put('\n');
  }
}

std::string run_report(double generation_seconds, double minimisation_seconds, unsigned cubes,
                       long memory_bytes, std::string_view algorithm) {
  char report[512];
  std::snprintf(report, sizeof report,
                "Minterms generation time = %f seconds\n"
                "Actual minimization time = %f seconds\n"
                "Cube Count = %d\n"
                "Runtime memory usage = %ld bytes\n\n",
                generation_seconds, minimisation_seconds, static_cast<int>(cubes), memory_bytes);
  return std::string(report) + "Results obtained running algorithm " + std::string(algorithm) + "\n\n";
}

}  // namespace brevot
