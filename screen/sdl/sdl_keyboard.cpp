#include "sdl_keyboard.hpp"

namespace screen {

namespace {

static_assert(SDLK_F10 - SDLK_F1 == 9, "F1 to F10 are consecutive key codes");

KeyName named_key(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyName::enter;
    case SDLK_BACKSPACE: return KeyName::backspace;
    case SDLK_TAB: return KeyName::tab;
    case SDLK_ESCAPE: return KeyName::escape;
    case SDLK_UP: return KeyName::up;
    case SDLK_DOWN: return KeyName::down;
    case SDLK_LEFT: return KeyName::left;
    case SDLK_RIGHT: return KeyName::right;
    case SDLK_HOME: return KeyName::home;
    case SDLK_END: return KeyName::end;
    case SDLK_PAGEUP: return KeyName::page_up;
    case SDLK_PAGEDOWN: return KeyName::page_down;
    case SDLK_INSERT: return KeyName::insert;
    case SDLK_DELETE: return KeyName::del;
    case SDLK_F11: return KeyName::f11;
    case SDLK_F12: return KeyName::f12;
    case SDLK_KP_PERIOD:
    case SDLK_KP_COMMA: return num_lock ? KeyName::keypad_decimal : KeyName::del;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return KeyName::modifier;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return function_key_name(1 + (sym - SDLK_F1));
  // Without Num Lock the keypad's digits move the cursor; with it they type (text input).
  if (!num_lock) {
    switch (sym) {
      case SDLK_KP_1: return KeyName::end;
      case SDLK_KP_2: return KeyName::down;
      case SDLK_KP_3: return KeyName::page_down;
      case SDLK_KP_4: return KeyName::left;
      case SDLK_KP_6: return KeyName::right;
      case SDLK_KP_7: return KeyName::home;
      case SDLK_KP_8: return KeyName::up;
      case SDLK_KP_9: return KeyName::page_up;
      case SDLK_KP_0: return KeyName::insert;
      default: break;
    }
  }
  return KeyName::other;
}

}  // namespace

KeyStroke sdl_key_press(SDL_Keycode sym, std::uint16_t mod) {
  // SDL names letter and digit keys by the layout's Latin character, and by the
  // physical key where the layout has none.
  const bool letter = sym >= SDLK_a && sym <= SDLK_z;
  const bool digit = sym >= SDLK_0 && sym <= SDLK_9;
  // Right Alt is AltGr on many layouts, and Windows reports AltGr as left Ctrl + right
  // Alt: with it held, the press types a character and Ctrl makes no combination.
  const bool altgr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  return {.name = named_key(sym, (mod & KMOD_NUM) != 0),
          .base = letter || digit ? static_cast<char>(sym) : '\0',
          .ctrl = (mod & KMOD_CTRL) != 0 && !altgr,
          .alt = (mod & KMOD_LALT) != 0,
          .system = (mod & KMOD_GUI) != 0};
}

}  // namespace screen
