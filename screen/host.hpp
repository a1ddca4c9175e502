#pragma once
// The screen runtime as a host sees it: the hooks a host implements (HostHooks) and
// the screen it holds (HostedScreen, with RepaintGate for its refresh). A host shows
// the published pixels and feeds the key queue; the program runs against the Screen
// inside HostedScreen.
//
// A desktop host's main thread owns the window and its events, and the program runs on
// a thread of its own (start_program_thread): the two meet only in the key queue and
// the published pixels, both safe to share.
#include <cstdint>
#include <functional>

#include "core/framebuffer.hpp"
#include "core/key_queue.hpp"
#include "core/palette.hpp"
#include "core/screen_state.hpp"
#include "core/text_console.hpp"
#include "screen.hpp"

namespace screen {

using Program = std::function<void(Screen&)>;

// What the runtime calls on its host. Called on the program's thread, never per pixel.
class HostHooks {
 public:
  virtual ~HostHooks() = default;
  // The program waits for a key and none is queued: return once one is (returning
  // early is harmless). By default the program's thread sleeps on the queue.
  virtual void await_key(const KeyQueue& keys) { keys.wait_for_key(); }
  // The host's turn on the program's thread, after every poll_key: a host that shares
  // its thread with the program runs its own events here.
  virtual void take_turn() {}
  // The program answered a key: show the pixels now rather than at the next refresh.
  virtual void show_now() {}
  // A host that observes the program looks at the screen here, just before
  // clear_screen wipes it (the headless test host hands it to its test).
  virtual void inspect_before_clear() {}
  // Ends the process; never returns.
  [[noreturn]] virtual void end_process(int exit_code) = 0;
};

// What is behind a Screen.
struct Screen::Parts {
  explicit Parts(HostHooks& hooks) : host(hooks) {}
  ScreenState state;
  HostHooks& host;
};

// The Screen a host hands to the program, and the host's side of it.
class HostedScreen {
 public:
  explicit HostedScreen(HostHooks& host) : parts_(host), screen_(parts_) {}
  HostedScreen(const HostedScreen&) = delete;
  HostedScreen& operator=(const HostedScreen&) = delete;

  Screen& screen() { return screen_; }

  // Any thread: the published pixels (their changes() count grows with every change)
  // in the colours of palette().
  const Framebuffer& pixels() const { return parts_.state.pixels; }
  const Palette& palette() const { return kDefaultPalette; }

  // The key queue's producer side, from one thread only. False when the queue is full
  // and the key is lost.
  bool push_key(Key key) { return parts_.state.keys.push(key); }

  // Runs `program` on a thread of its own and ends the process with 0 if it returns.
  // Never joined: the thread ends with the process; this object must outlive it.
  void start_program_thread(Program program);

  // For a host that stages and observes the program (the headless test host); called
  // while the program does not run.
  TextPosition cursor() const { return parts_.state.console.cursor(); }
  void locate(TextPosition at) { parts_.state.console.locate(at); }
  std::uint32_t queued_keys() const { return parts_.state.keys.size(); }

 private:
  Screen::Parts parts_;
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

}  // namespace screen
