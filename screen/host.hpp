#pragma once
// The screen runtime as a host sees it: what a host implements (ScreenHost) and what it
// may call (HostScreen, RepaintGate). A host shows the published pixels and feeds the
// key queue; the program runs against the Screen inside HostScreen.
//
// A desktop host's main thread owns the window and its events, and the program runs on
// a thread of its own (start_program_thread): the two meet only in the key queue and
// the published pixels, both safe to share.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/framebuffer.hpp"
#include "core/key_queue.hpp"
#include "core/palette.hpp"
#include "screen.hpp"

namespace screen {

using Program = std::function<void(Screen&)>;

// What the runtime needs from a host. Called on the program's thread, never per pixel.
class ScreenHost {
 public:
  virtual ~ScreenHost() = default;
  // The program waits for a key and none is queued: return once one is (returning
  // early is harmless). By default the program's thread sleeps on the queue.
  virtual void await_key(const KeyQueue& keys) { keys.wait_for_key(); }
  // After every poll_key. A host that shares its thread with the program lets its own
  // events run here.
  virtual void polled() {}
  // The program answered a key: show the pixels now rather than at the next refresh.
  virtual void show_now() {}
  // Ends the process; never returns.
  [[noreturn]] virtual void end_process(int exit_code) = 0;
};

// What a host observing the program is told besides the host calls (the headless
// test host records the screen before it is wiped).
class ScreenWatch {
 public:
  virtual ~ScreenWatch() = default;
  virtual void clearing() = 0;  // just before clear_screen wipes the screen
};

// The Screen a host hands to the program, and the host's side of it.
class HostScreen {
 public:
  explicit HostScreen(ScreenHost& host) : screen_(host) {}
  HostScreen(const HostScreen&) = delete;
  HostScreen& operator=(const HostScreen&) = delete;

  Screen& screen() { return screen_; }

  // Any thread: the published pixels (their changes() count grows with every change)
  // in the colours of palette().
  const Framebuffer& pixels() const { return screen_.state_.pixels; }
  const Palette& palette() const { return kDefaultPalette; }

  // The key queue's producer side, from one thread only. False when the queue is full
  // and the key is lost.
  bool push_key(Key key) { return screen_.state_.keys.push(key); }

  // Runs `program` on a thread of its own and ends the process with 0 if it returns.
  // Never joined: the thread ends with the process; this object must outlive it.
  void start_program_thread(Program program);

  // For a host that stages and observes the program (the headless test host); called
  // while the program does not run.
  void watch(ScreenWatch* watch) { screen_.state_.watch = watch; }
  TextPosition cursor() const { return screen_.state_.console.cursor(); }
  void locate(TextPosition at) { screen_.state_.console.locate(at); }
  std::uint32_t queued_keys() const { return screen_.state_.keys.size(); }

 private:
  Screen screen_;
};

// Whether a refresh has anything new to show: the pixels changed since the last
// refresh, or the window lost what it showed. Ask before converting the pixels, so
// that a change made during the conversion shows at the next refresh.
class RepaintGate {
 public:
  bool due(const Framebuffer& pixels) {
    const std::uint64_t changes = pixels.changes();
    if (!forced_ && changes == shown_changes_) return false;
    shown_changes_ = changes;
    forced_ = false;
    return true;
  }
  void force() { forced_ = true; }

 private:
  std::uint64_t shown_changes_ = 0;
  bool forced_ = true;  // the first refresh paints whatever there is
};

// When a window looks for new pixels besides "show now" and the window system's own
// requests (expose, configure). While anything may be drawing: every period, so that a
// long change shows as it goes. Once a look found nothing new: not before the window's
// next event, since the program draws only in answer to a key, which is such an event,
// and asks to be shown before it sleeps. A still window so wakes up for nothing at all.
class RefreshClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit constexpr RefreshClock(Clock::duration period) : period_(period) {}

  bool due(Clock::time_point now) const { return next_.has_value() && now >= *next_; }
  // After a look: `found` whether it had new pixels to show.
  void looked(bool found, Clock::time_point now) {
    if (found) {
      next_ = now + period_;
    } else {
      next_.reset();
    }
  }
  // Any event of the window's (a key, a "show now", the window system's): the program
  // may draw again, so the looks go on, without postponing one already due.
  void woken(Clock::time_point now) {
    if (!next_) next_ = now + period_;
  }
  // Milliseconds the window may wait for its next event; -1: as long as it takes.
  int wait_ms(Clock::time_point now) const {
    if (!next_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next_ - now).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
  }

 private:
  Clock::duration period_;
  std::optional<Clock::time_point> next_ = Clock::time_point{};  // the first look at once
};

}  // namespace screen
