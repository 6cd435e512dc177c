#include <cstdio>

#include "cli/terminal.hpp"

namespace brevot {

// The beep is two tones, 262 Hz for 100 ms and then 131 Hz for 200 ms, where
// the machine can play tones. A terminal cannot: it gets its bell instead.
// Pipes and files get nothing.
void errsound() {
  if (term::output_is_terminal()) std::fputs("\a", stdout);
}

}  // namespace brevot
