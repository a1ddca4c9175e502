/*
 * Compares one capture after another with the wanted picture until one matches or the time runs
 * out.
 */
#include "window_driver.hpp"

#include <thread>

namespace e2e {

testing::AssertionResult WindowDriver::poll_until_shown(const expected::Picture& want, int scale,
                                                        std::chrono::milliseconds hang_guard,
                                                        const std::function<void()>& between) {
  const auto deadline = std::chrono::steady_clock::now() + hang_guard;
  // Stays in the message only if every capture fails; a failed capture after a readable one keeps
  // that one's difference.
  std::string difference = "the window could not be read";
  for (;;) {
    if (const std::optional<RgbImage> shown = capture()) {
      difference = window_difference(want, *shown, scale);
      if (difference.empty()) return testing::AssertionSuccess();
    }
    // Tested after the look, so even a guard of 0 ms gets one look.
    if (std::chrono::steady_clock::now() >= deadline) break;
    // `between` replaces the pause, so it has to pace the looks itself.
    if (between) {
      between();
    } else {
      std::this_thread::sleep_for(kLookPause);
    }
  }
  const std::optional<int> exited = program().wait_for_exit(0ms);
  return testing::AssertionFailure()
         << "the window never showed the expected picture; last look: " << difference
         << (exited ? "\nthe program had exited with code " + std::to_string(*exited)
                    : std::string());
}

}  // namespace e2e
