#pragma once
// What the native desktop windows (SDL, Wayland) have in common: the title, when they
// look for new pixels, how they say that no window could be opened, and the main
// thread's loop between refreshes and events.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace screen {

inline constexpr char kWindowTitle[] = "Untitled";

// How often the window looks for new pixels while they change (RefreshClock).
inline constexpr std::chrono::milliseconds kRefreshPeriod{16};

// "<name>: the window could not be opened: <reason>", the one line on stderr of the
// program called `name` (Identity::name).
std::string open_failure_line(std::string_view name, std::string_view reason);
// Writes that line on stderr, flushed; returns 1, the exit code of a window that
// could not be opened.
int report_open_failure(std::string_view name, std::string_view reason);

// When a window looks for new pixels besides "show now" and the window system's own
// requests (expose, configure). While anything may be drawing: every period, so that a
// long change shows as it goes. Once a look found nothing new: not before the window's
// next event, since the program draws only in answer to a key, which is such an event,
// and asks to be shown before it sleeps. A still window so wakes up for nothing at all.
class RefreshClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit constexpr RefreshClock(Clock::duration period) : period_(period) {}

  bool due(Clock::time_point now) const { return now >= next_; }
  // After a look: `found` whether it had new pixels to show.
  void looked(bool found, Clock::time_point now) { next_ = found ? now + period_ : kAtNextEvent; }
  // Any event of the window's (a key, a "show now", the window system's): the program
  // may draw again, so the looks go on, without postponing one already due.
  void woken(Clock::time_point now) {
    if (next_ == kAtNextEvent) next_ = now + period_;
  }
  // Milliseconds the window may wait for its next event; -1: as long as it takes.
  int wait_ms(Clock::time_point now) const {
    if (next_ == kAtNextEvent) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - now).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
  }

 private:
  // No look before the window's next event.
  static constexpr Clock::time_point kAtNextEvent = Clock::time_point::max();

  Clock::duration period_;
  Clock::time_point next_{};  // the first look at once
};

// A window as the main thread's loop drives it.
class RefreshedWindow {
 public:
  virtual ~RefreshedWindow() = default;
  // Whether a refresh was asked for since the last one ("show now", an expose);
  // the request is taken.
  virtual bool take_refresh_request() = 0;
  // Shows the pixels when they changed; whether it did.
  virtual bool refresh() = 0;
  // Waits up to `timeout_ms` for the window's events (-1: as long as it takes) and
  // handles them; false when none came.
  virtual bool wait_for_events(int timeout_ms) = 0;
};

// The main thread's loop: refreshes when the window asks for it or its RefreshClock
// says a look is due, and waits for the window's events in between. The window ends
// the process from one of them.
[[noreturn]] void run_refresh_loop(RefreshedWindow& window);

}  // namespace screen
