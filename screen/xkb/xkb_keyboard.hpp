#pragma once
// A keyboard's events read with xkbcommon and turned into keys of the key queue through
// the one key translator: the Wayland keyboard's under the compositor's keymap and
// modifiers, or the console's, straight from the kernel under the console's layout, its
// modifiers kept here. Pure: it needs no compositor and no device, so its tests feed it
// keymaps compiled from layout names.
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keys.hpp"
#include "xkb_handles.hpp"

namespace screen {

// The rule names a keymap is compiled from, as the console's keyboard settings give
// them; an empty name leaves xkbcommon's default (its XKB_DEFAULT_* variables, else "us").
struct KeymapNames {
  std::string model;
  std::string layout;
  std::string variant;
  std::string options;
};

class XkbKeyboard {
 public:
  XkbKeyboard();

  // wl_keyboard.keymap: the compositor's keymap as text. False when it does not
  // compile; keys give nothing until one does.
  bool set_keymap(std::string_view text);
  // A keymap compiled from names, for a keyboard whose key events come from the kernel
  // (evdev_key): its modifiers and locks are then kept here. False when it does not
  // compile. `num_lock`: Num Lock is on from the start, as the console had it.
  bool set_keymap(const KeymapNames& names, bool num_lock);
  // A kernel key event (evdev value 0 release, 1 press, 2 the kernel's repeat) under a
  // keymap from names: the keys it queues.
  std::vector<Key> evdev_key(std::uint32_t evdev_code, int value);
  // The console a press of `evdev_code` switches to under the held modifiers
  // (Ctrl+Alt+F<n>), if it is such a press.
  std::optional<int> switches_to_console(std::uint32_t evdev_code) const;
  // The lock lights the keyboard's state asks for (Num Lock, Caps Lock, Scroll Lock): a
  // keyboard whose events come from the kernel lights them itself.
  struct Lights {
    bool num = false;
    bool caps = false;
    bool scroll = false;
    friend bool operator==(const Lights&, const Lights&) = default;
  };
  Lights lights() const;
  // The keyboard comes back after it went elsewhere (another console): nothing is held,
  // the locks stay.
  void all_released();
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
  // Takes `compiled` (null: none) as the keymap, forgetting the keys the last one held
  // and repeated; whether the keyboard keeps its modifiers itself is `own_state`.
  bool adopt_keymap(xkb_keymap* compiled, bool own_state);

  // The keys down under a keymap from names, whose modifiers are kept here.
  std::vector<xkb_keycode_t> own_held_;
  bool own_state_ = false;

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

}  // namespace screen
