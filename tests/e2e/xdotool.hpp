#pragma once
// xdotool on one X display: the real key presses of every window driver whose keys go
// through an X server, and what else a session asks of it (focus, the pointer, clicks).
#include <string>
#include <string_view>
#include <vector>

#include "window_driver.hpp"

namespace e2e {

class Xdotool {
 public:
  explicit Xdotool(std::string display) : display_(std::move(display)) {}

  // False where xdotool failed.
  bool try_run(const std::vector<std::string>& arguments) const;
  // Throws where xdotool failed, with its output, so that the test stops here rather
  // than at its next wait.
  void run(const std::vector<std::string>& arguments) const;

  // Characters as typed (Shift where the case needs it), one key, and keys in one run,
  // `delay_ms` apart.
  void type(std::string_view text, int delay_ms) const;
  void key(std::string_view keysym) const;
  void keys(const std::vector<std::string>& keysyms, int delay_ms) const;

 private:
  std::string display_;
};

// A session whose keys go through an X server: WindowDriver's real key presses, made by
// xdotool on the session's display (Shift where a character's case needs it; keys in one
// run of xdotool).
class KeysThroughX : public WindowDriver {
 public:
  void type(std::string_view text, int delay_ms = kTypingDelayMs) override {
    xdotool().type(text, delay_ms);
  }
  void key(std::string_view keysym) override { xdotool().key(keysym); }
  void keys(const std::vector<std::string>& keysyms, int delay_ms = 0) override {
    xdotool().keys(keysyms, delay_ms);
  }

 protected:
  // xdotool on the session's display.
  virtual const Xdotool& xdotool() const = 0;
};

}  // namespace e2e
