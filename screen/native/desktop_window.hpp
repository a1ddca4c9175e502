#pragma once
// What the native desktop windows (SDL, Wayland) have in common: the title, how often
// they look for new pixels, how they say that no window could be opened, and the
// main thread's loop between refreshes and events.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace screen {

inline constexpr char kWindowTitle[] = "Untitled";

// How often the window looks for new pixels, besides "show now" and the window
// system's own requests. A still picture redrawn without pause publishes nothing, so
// most looks paint nothing.
inline constexpr std::chrono::milliseconds kRefreshPeriod{16};

// "colour_pattern: the window could not be opened: <reason>", the one line on stderr.
std::string open_failure_line(std::string_view reason);
// Writes that line on stderr, flushed; returns 1, the exit code of a window that
// could not be opened.
int report_open_failure(std::string_view reason);

// The main thread's loop: refreshes when the window asks for it (take_refresh_request,
// after a "show now" or an expose) or a refresh period has passed since the last
// refresh; in between it waits for events (wait_for_events, at most the given number
// of milliseconds, at least 1) and handles them. The window ends the process from
// one of them.
template <typename Window>
[[noreturn]] void run_refresh_loop(Window& window) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point next_refresh = Clock::now();
  for (;;) {
    Clock::time_point now = Clock::now();
    if (window.take_refresh_request() || now >= next_refresh) {
      window.refresh();
      now = Clock::now();
      next_refresh = now + kRefreshPeriod;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_refresh - now);
    window.wait_for_events(static_cast<int>(std::max<long long>(wait.count(), 1)));
  }
}

}  // namespace screen
