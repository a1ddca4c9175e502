#pragma once
// The screen runtime over an in-memory screen, for tests and benchmarks: keys are
// fed by the caller, pixels read back directly, and the program runs on the
// caller's thread until it ends the process or waits for a key nobody will type.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "host.hpp"

namespace screen {

class HeadlessScreen {
 public:
  struct RunResult {
    std::optional<int> exit_code;  // set when the program ended the process
    bool waiting_for_key = false;  // stopped while the program waited for a key
    int polls = 0;                 // poll_key calls, i.e. frames of the main cycle
  };

  HeadlessScreen();
  ~HeadlessScreen();

  Screen& screen() { return host_screen_->screen(); }
  const Framebuffer& pixels() const { return host_screen_->pixels(); }
  const Palette& palette() const { return host_screen_->palette(); }
  PaletteIndex pixel(int x, int y) const { return pixels().published_at(x, y); }
  TextPosition cursor() const { return host_screen_->cursor(); }
  std::uint32_t queued_keys() const { return host_screen_->queued_keys(); }

  // Queues each byte of `chars` as a typed character (false if the queue overflowed).
  bool type(std::string_view chars);
  bool press(Key key) { return host_screen_->push_key(key); }
  // Puts the text cursor at `at`, as a test's starting point.
  void locate(TextPosition at) { host_screen_->locate(at); }

  // Called when the program waits for a key and the queue is empty; it may type more.
  std::function<void(HeadlessScreen&)> on_wait;
  // Called just before clear_screen wipes the screen.
  std::function<void(HeadlessScreen&)> on_clear;
  // Called after every poll_key, with the number of polls so far.
  std::function<void(HeadlessScreen&, int polls)> on_poll;

  // Runs `program` until it ends the process, waits for a key with none queued after
  // `on_wait`, or has polled `max_polls` times.
  RunResult run(const Program& program, int max_polls = 1000);

 private:
  class Host;
  std::unique_ptr<Host> host_;
  std::unique_ptr<HostedScreen> host_screen_;
};

}  // namespace screen
