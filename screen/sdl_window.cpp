/*
 * Prints a failure notice to stderr and returns 1; the callback never runs.
 */
#include <cstdio>

#include "window.hpp"

namespace screen {

int run_in_window(const std::function<void(Screen&)>&) {
  std::fprintf(stderr, "colour_pattern: the window could not be opened: not built yet\n");
  return 1;
}

}  // namespace screen
