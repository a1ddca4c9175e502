#pragma once
// What one screen holds: its pixels, the text cursor over them and the key queue. The
// program reaches it through Screen's operations, a host through HostedScreen.
#include <cstdint>
#include <optional>

#include "framebuffer.hpp"
#include "key_queue.hpp"
#include "text_console.hpp"

namespace screen {

struct ScreenState {
  Framebuffer pixels;
  TextConsole console{pixels};
  KeyQueue keys;
  bool took_key_last_poll = false;
  // The pixels' change count at the last poll that found the queue empty, for the
  // still-picture rule (screen.cpp); none once a key was taken.
  std::optional<std::uint64_t> changes_at_empty_poll;
};

}  // namespace screen
