#pragma once
// SDL keyboard events -> keys of the key queue, through the one meaning of a key
// (core/keys.hpp): this unit only says how SDL names a press.
#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/keys.hpp"

namespace screen {

// A key-down (or its repeat) as SDL reports it; `mod` is the SDL modifier state (KMOD_...).
KeyStroke sdl_key_press(SDL_Keycode sym, std::uint16_t mod);

// One keyboard's SDL key-downs and text inputs, in the order SDL delivers them.
class SdlKeyboard {
 public:
  std::optional<Key> key_down(SDL_Keycode sym, std::uint16_t mod) {
    return keys_.key_down(sdl_key_press(sym, mod));
  }
  std::vector<Key> text_input(std::string_view utf8) { return keys_.text_input(utf8); }

 private:
  KeyTranslator keys_;
};

}  // namespace screen
