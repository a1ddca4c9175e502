/*
 * Polls a condition by the steady clock and reports the outcome as a gtest result.
 */
#include "wait.hpp"

#include <thread>

namespace e2e {

testing::AssertionResult wait_until(std::string_view what, const std::function<bool()>& holds,
                                    std::chrono::milliseconds hang_guard,
                                    std::chrono::milliseconds pause, const Hopeless& hopeless) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (holds()) return testing::AssertionSuccess();
    // Asked only after the condition failed, so a condition that holds wins over a lost cause.
    if (hopeless) {
      if (const std::optional<std::string> why = hopeless()) {
        return testing::AssertionFailure() << "stopped waiting for " << what << ": " << *why;
      }
    }
    // Comes after the look: a guard of 50 ms with pauses of 20 ms gives quick looks near 0, 20, 40
    // and 60 ms.
    if (std::chrono::steady_clock::now() - start >= hang_guard) break;
    if (pause > 0ms) std::this_thread::sleep_for(pause);
  }
  return testing::AssertionFailure()
         << "gave up waiting for " << what << " after " << hang_guard.count() << " ms";
}

}  // namespace e2e
