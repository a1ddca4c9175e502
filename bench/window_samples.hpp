#pragma once
// The program measured in its window on a private Xvfb, as a user meets it: real key
// presses through XTEST, a change counted as visible once the X server hands back the
// changed pixels.
#include "figures.hpp"

namespace bench {

struct WindowOptions {
  int starts = 20;       // fresh processes: start-up, "q" in the cycle, exit code
  int still_starts = 6;  // of those, the ones that watch the still pattern before "q"
  int digits = 100;      // digits typed and erased at the count prompt
};

WindowSamples measure_window(const WindowOptions& options);

}  // namespace bench
