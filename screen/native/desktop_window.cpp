/*
 * Reports a window that failed to open, and alternates refreshes with waits for events on the main
 * thread.
 */
#include "desktop_window.hpp"

#include <cstdio>

namespace screen {

std::string open_failure_line(std::string_view name, std::string_view reason) {
  return std::string(name) + ": the window could not be opened: " + std::string(reason);
}

int report_open_failure(std::string_view name, std::string_view reason) {
  std::fprintf(stderr, "%s\n", open_failure_line(name, reason).c_str());
  std::fflush(stderr);
  return 1;
}

void run_refresh_loop(RefreshedWindow& window) {
  using Clock = RefreshClock::Clock;
  RefreshClock clock(kRefreshPeriod);
  for (;;) {
    // The request is taken first, even when a look is due; left pending, it would cause a second
    // refresh.
    if (window.take_refresh_request() || clock.due(Clock::now())) {
      clock.looked(window.refresh(), Clock::now());
    }
    if (window.wait_for_events(clock.wait_ms(Clock::now()))) clock.woken(Clock::now());
  }
}

}  // namespace screen
