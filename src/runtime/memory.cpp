#include "runtime/memory.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/messages.hpp"

namespace brevot {
namespace detail {
constinit thread_local std::size_t g_held = 0;
constinit thread_local std::size_t g_peak = 0;
constinit thread_local std::uint32_t g_mem2 = 0xFFFFFFFFu;
constinit thread_local std::uint64_t g_points = 0;
constinit thread_local std::uint64_t g_fail_at = 0;
constinit thread_local bool g_trace = false;

void trace_point(const Message& message) {
  const std::string text = message_lines(message);
  // One line per point: its number and its whole message, each line end
  // shown as a backslash and "n" (points that share a first line differ
  // in the second).
  std::string line = "alloc " + std::to_string(g_points) + " ";
  for (const char ch : text) {
    if (ch == '\n') {
      line += "\\n";
    } else {
      line += ch;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace detail

void init_alloc_points_from_env() {
  if (const char* k = std::getenv("BREVOT_TEST_FAIL_ALLOC")) {
    detail::g_fail_at = std::strtoull(k, nullptr, 10);
  }
  if (const char* t = std::getenv("BREVOT_TEST_TRACE_ALLOC")) {
    detail::g_trace = t[0] != '\0' && t[0] != '0';
  }
}

void set_failing_alloc_point(std::uint64_t k) {
  detail::g_points = 0;
  detail::g_fail_at = k;
}

std::uint64_t alloc_points_so_far() { return detail::g_points; }

}  // namespace brevot
