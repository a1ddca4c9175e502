#pragma once
// The Wayland keyboard's events, read with xkbcommon under the compositor's keymap and
// turned into keys of the key queue through the one key translator. Pure: it needs no
// compositor, so its tests feed it keymaps compiled from layout names.
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/keys.hpp"
#include "xkb_handles.hpp"

namespace screen::wayland {

class XkbKeyboard {
 public:
  XkbKeyboard();

  // wl_keyboard.keymap: the compositor's keymap as text. False when it does not
  // compile; keys give nothing until one does.
  bool set_keymap(std::string_view text);
  // wl_keyboard.modifiers.
  void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                 std::uint32_t group);
  // wl_keyboard.key with its evdev code: the keys a press queues (none for a release).
  std::vector<Key> key(std::uint32_t evdev_code, bool pressed);
  // The key held down for repeat, once more.
  std::vector<Key> repeat();
  // The key whose repeat is due after a press, if it repeats; nothing after its release.
  std::optional<std::uint32_t> repeating() const { return repeating_; }
  // Counts the presses of keys that repeat: a new press restarts the repeat's delay.
  std::uint32_t repeating_presses() const { return repeating_presses_; }
  // wl_keyboard.leave: the keyboard went elsewhere.
  void focus_lost();

 private:
  std::vector<Key> press(xkb_keycode_t key);

  xkb::Context context_;
  xkb::Keymap keymap_;
  xkb::State state_;
  KeyTranslator translator_;
  std::optional<std::uint32_t> repeating_;
  std::uint32_t repeating_presses_ = 0;
  // Which Alt keys are down: on layouts where the right Alt is no AltGr it still sets
  // xkb's Alt modifier, but only the left one makes combinations, as in the SDL window.
  bool left_alt_down_ = false;
  bool right_alt_down_ = false;
};

}  // namespace screen::wayland
