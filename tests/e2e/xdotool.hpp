#pragma once
// xdotool on one X display: the real key presses of every window driver whose keys go
// through an X server, and what else a session asks of it (focus, the pointer, clicks).
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace e2e
