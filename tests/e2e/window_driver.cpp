/*
 * Compares captures of the window with an expected picture through wait_until, and on failure adds
 * what the last look found.
 */
#include "window_driver.hpp"

namespace e2e {

testing::AssertionResult WindowDriver::poll_until_shown(const expected::Picture& want, int scale,
                                                        std::chrono::milliseconds hang_guard,
                                                        const std::function<void()>& between) {
  // Reported as it stands if no capture succeeds; once one has, a later failed capture keeps the
  // earlier difference.
  std::string difference = "the window could not be read";
  bool first = true;
  // Where between is given, it sets the pace, and wait_until adds no pause of its own.
  testing::AssertionResult shown = wait_until(
      "the window to show the expected picture",
      [&] {
        if (!first && between) between();
        first = false;
        const std::optional<RgbImage> window = capture();
        if (window) difference = window_difference(want, *window, scale);
        return window && difference.empty();
      },
      hang_guard, between ? 0ms : kLookPause);
  if (shown) return shown;
  const std::optional<int> exited = program().wait_for_exit(0ms);
  return shown << "; last look: " << difference
               << (exited ? "\nthe program had exited with code " + std::to_string(*exited)
                          : std::string());
}

}  // namespace e2e
