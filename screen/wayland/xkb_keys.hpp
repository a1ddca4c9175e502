#pragma once
// A Wayland key press, as xkbcommon reads it under the compositor's keymap, in the
// host-neutral words of the one key translator: which named key, the letter or digit
// it stands for, and the Ctrl, Alt and system modifiers held. Pure: no compositor needed.
#include <xkbcommon/xkbcommon.h>

#include <string>

#include "core/keys.hpp"

namespace screen::wayland {

// The press of `key` (xkb keycode: the evdev code + 8) under `state`'s layout and
// modifiers.
KeyStroke key_stroke(xkb_state* state, xkb_keycode_t key);

// The text the same press types as the layout gives it, UTF-8 (with Ctrl held, xkb
// turns letters into control characters; the translator drops those).
std::string key_text(xkb_state* state, xkb_keycode_t key);

}  // namespace screen::wayland
