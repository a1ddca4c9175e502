/*
 * Maps SDL key-downs and text input to keys for the queue. A key-down tries the named keys first,
 * then Left Alt and Ctrl combinations; text input is filtered character by character.
 * KeyboardTranslator links the two paths through one flag, so it has to see the events in the
 * order they arrive.
 */
#include "sdl_keys.hpp"

#include <array>

namespace screen {

namespace {

static_assert(SDLK_F10 - SDLK_F1 == 9, "F1 to F10 are consecutive key codes");

bool is_letter(SDL_Keycode sym) { return sym >= SDLK_a && sym <= SDLK_z; }
bool is_digit(SDL_Keycode sym) { return sym >= SDLK_0 && sym <= SDLK_9; }

std::optional<Key> named_key(SDL_Keycode sym) {
  namespace kc = key_code;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::character(kEnter);
    case SDLK_BACKSPACE: return Key::character(kBackspace);
    case SDLK_TAB: return Key::character(kTab);
    case SDLK_ESCAPE: return Key::character(kEscape);
    case SDLK_UP: return Key::extended(kc::kUp);
    case SDLK_DOWN: return Key::extended(kc::kDown);
    case SDLK_LEFT: return Key::extended(kc::kLeft);
    case SDLK_RIGHT: return Key::extended(kc::kRight);
    case SDLK_HOME: return Key::extended(kc::kHome);
    case SDLK_END: return Key::extended(kc::kEnd);
    case SDLK_PAGEUP: return Key::extended(kc::kPageUp);
    case SDLK_PAGEDOWN: return Key::extended(kc::kPageDown);
    case SDLK_INSERT: return Key::extended(kc::kInsert);
    case SDLK_DELETE: return Key::extended(kc::kDelete);
    case SDLK_F11: return Key::extended(kc::kF11);
    case SDLK_F12: return Key::extended(kc::kF12);
    default: break;
  }
  // F5 becomes kF1 + 4; the static_assert above guards this arithmetic on the SDL side.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    return Key::extended(static_cast<std::uint8_t>(kc::kF1 + (sym - SDLK_F1)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Key> key_for_key_down(SDL_Keycode sym, std::uint16_t mod) {
  // Named keys win whatever the modifiers, so Alt+F1 gives the same key as F1.
  if (const std::optional<Key> key = named_key(sym)) return key;
  // Left Alt only: Right Alt is AltGr on many layouts and types characters.
  if ((mod & KMOD_LALT) != 0) {
    if (is_letter(sym))
      return Key::extended(key_code::kAltLetters[static_cast<std::size_t>(sym - SDLK_a)]);
    if (is_digit(sym))
      return Key::extended(key_code::kAltDigits[static_cast<std::size_t>(sym - SDLK_0)]);
  }
  // Ctrl+A gives 1 and Ctrl+Z 26. With Left Alt held as well, the Alt key has already been
  // returned.
  if ((mod & KMOD_CTRL) != 0 && is_letter(sym)) {
    return Key::character(static_cast<char>(sym - SDLK_a + 1));
  }
  return std::nullopt;
}

std::vector<Key> keys_for_text(std::string_view utf8) {
  std::vector<Key> keys;
  // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a byte test drops
  // whole non-ASCII characters.
  for (const char c : utf8) {
    // Holds for signed and unsigned char alike: bytes from 0x80 up fail the first test when
    // negative, the second otherwise.
    if (c >= ' ' && c <= '~') keys.push_back(Key::character(c));
  }
  return keys;
}

std::optional<Key> KeyboardTranslator::key_down(SDL_Keycode sym, std::uint16_t mod) {
  std::optional<Key> key = key_for_key_down(sym, mod);
  // Set afresh at each key-down, so a press that brought no text cannot swallow the text of a
  // later one. A Right Alt combination without a key leaves the flag false and its character gets
  // through.
  swallow_next_text_ = key.has_value() && (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
  return key;
}

std::vector<Key> KeyboardTranslator::text_input(std::string_view utf8) {
  if (swallow_next_text_) {
    swallow_next_text_ = false;
    return {};
  }
  return keys_for_text(utf8);
}

}  // namespace screen
