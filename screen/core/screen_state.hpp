#pragma once
// What one screen holds: its pixels, the text cursor over them and the key queue. The
// program reaches it through Screen's operations, a host through HostScreen.
#include "framebuffer.hpp"
#include "key_queue.hpp"
#include "text_console.hpp"

namespace screen {

class ScreenHost;
class ScreenWatch;

struct ScreenState {
  explicit ScreenState(ScreenHost& owner) : host(owner) {}

  ScreenHost& host;
  ScreenWatch* watch = nullptr;
  Framebuffer pixels;
  TextConsole console{pixels};
  KeyQueue keys;
  bool took_key_last_poll = false;
};

}  // namespace screen
