#pragma once
// SDL keyboard events -> keys of the key queue, one key per press.
//
// Characters come from text input, where the system has already applied Shift, Caps
// Lock and the keyboard layout; a key-down yields only the keys that have no printable
// character (Enter, arrows, function keys), control characters and Alt combinations.
#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/key_queue.hpp"

namespace screen {

// The key a key-down (or its repeat) stands for by itself; nothing for printable
// characters, which arrive as text input, for modifier keys alone and for keys
// without a mapping. `mod` is the SDL modifier state (KMOD_...).
std::optional<Key> key_for_key_down(SDL_Keycode sym, std::uint16_t mod);

// The keys of one text-input event: each ASCII character from space to '~';
// anything else (non-ASCII letters, control characters) is dropped.
std::vector<Key> keys_for_text(std::string_view utf8);

// Keeps one press from yielding two keys: a key-down translated while Ctrl or Alt
// is held may be followed by text input of the same press (Alt+X types "x" on most
// systems), which is then dropped.
class KeyboardTranslator {
 public:
  std::optional<Key> key_down(SDL_Keycode sym, std::uint16_t mod);
  std::vector<Key> text_input(std::string_view utf8);

 private:
  bool swallow_next_text_ = false;
};

}  // namespace screen
