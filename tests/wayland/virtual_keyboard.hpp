#pragma once
// A keyboard of our own on the compositor's seat (virtual-keyboard-unstable-v1), kept
// for the whole test: its keys reach the focused window as a real keyboard's do. A
// keyboard made per key, as wtype makes one, loses keys: the compositor may not yet
// have told the window about the new keyboard when its first key comes.
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xkb/xkb_handles.hpp"

struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace e2e {

class VirtualKeyboard {
 public:
  // Connects to the compositor at `socket` with the keymap of `layout` ("us", "de"):
  // the compositor hands it on to the window. Throws when it cannot.
  VirtualKeyboard(const std::filesystem::path& socket, const std::string& layout);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  // Characters as the layout types them, Shift held where one needs it.
  void type(std::string_view text, int delay_ms);
  // Keys by keysym name, or combinations ("Return", "a", "A", "comma", "ctrl+a",
  // "alt+q"), `delay_ms` apart.
  void keys(const std::vector<std::string>& names, int delay_ms);
  // A key held down, and let go again (the window repeats it meanwhile).
  void hold(std::string_view name);
  void release(std::string_view name);

 private:
  struct Stroke {
    std::uint32_t code = 0;           // evdev
    std::vector<std::uint32_t> held;  // modifier keys, evdev
  };
  Stroke stroke(std::string_view name) const;
  Stroke stroke_for_keysym(xkb_keysym_t sym, std::vector<std::uint32_t> held) const;
  void send(const Stroke& stroke);  // pressed and let go
  void key(std::uint32_t code, bool down);
  void pause(int delay_ms);
  void sync();

  struct DisplayDeleter {
    void operator()(wl_display* d) const { wl_display_disconnect(d); }
  };

  std::unique_ptr<wl_display, DisplayDeleter> display_;
  wl_seat* seat_ = nullptr;
  zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  screen::xkb::Context context_;
  screen::xkb::Keymap keymap_;
  // What the keys held so far make of the modifiers, sent with every change.
  screen::xkb::State state_;
};

}  // namespace e2e
