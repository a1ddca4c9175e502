#pragma once
// What a key press means, once for every host: each case says what the user pressed
// and the keys the program must get. Every host's translator test runs the whole
// table through its own adapter (how that host would report the press); where a host
// really differs, the case names the hosts it holds for and a neighbour row gives the
// others' answer.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/keys.hpp"

namespace key_cases {

using screen::Key;

// Modifiers held, and the locks on, while the key goes down.
enum Modifier : unsigned {
  kNone = 0,
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kLeftAlt = 1u << 2,
  kAltGr = 1u << 3,  // the right Alt of layouts that type with it
  kMeta = 1u << 4,   // Super, Windows, Command
  kNumLock = 1u << 5,
  kCapsLock = 1u << 6,
};

// The translators; a case holds for those it names.
enum Host : unsigned {
  kSdl = 1u << 0,      // the SDL window (X11, Windows)
  kPage = 1u << 1,     // the web page
  kWayland = 1u << 2,  // the native Wayland window
  kEveryHost = kSdl | kPage | kWayland,
};

struct KeyCase {
  const char* what;
  // The physical key, named as a page's KeyboardEvent.code names it, layout-independent:
  // "KeyQ", "Digit1", "Numpad4", "NumpadDecimal", "Enter", "F5", "ShiftLeft", "AltRight".
  std::string_view code;
  unsigned modifiers;
  std::string_view layout;  // the keyboard layout: "us", "de", "fr", "ru"
  // What the layout makes of the press, named as KeyboardEvent.key names it: "q", "Q",
  // "@", "\xd0\xb9" (a Cyrillic letter), "Enter", "ArrowLeft", "Dead", "Shift".
  std::string_view key;
  // The characters the system types for the press (text input); empty for none.
  std::string_view text;
  std::vector<Key> expected;  // the keys queued for the program, in order
  unsigned hosts = kEveryHost;
};

inline Key ch(char c) { return Key::character(c); }
inline Key ext(std::uint8_t code) { return Key::extended(code); }

inline const std::vector<KeyCase>& all() {
  namespace kc = screen::key_code;
  using screen::kBackspace;
  using screen::kEnter;
  using screen::kEscape;
  using screen::kTab;
  static const std::vector<KeyCase> cases = {
      // Characters as typed: the layout, Shift and Caps Lock decide.
      {"w", "KeyW", kNone, "us", "w", "w", {ch('w')}},
      {"Shift+w", "KeyW", kShift, "us", "W", "W", {ch('W')}},
      {"Caps Lock+q", "KeyQ", kCapsLock, "us", "Q", "Q", {ch('Q')}},
      {"7", "Digit7", kNone, "us", "7", "7", {ch('7')}},
      {"space", "Space", kNone, "us", " ", " ", {ch(' ')}},
      {"tilde", "Backquote", kShift, "us", "~", "~", {ch('~')}},
      {"full stop", "Period", kNone, "us", ".", ".", {ch('.')}},
      {"keypad 8 with Num Lock", "Numpad8", kNumLock, "us", "8", "8", {ch('8')}},
      {"a French layout's Q key types a", "KeyQ", kNone, "fr", "a", "a", {ch('a')}},
      {"a German layout's Y key types z", "KeyY", kNone, "de", "z", "z", {ch('z')}},
      {"AltGr+q on a German layout", "KeyQ", kAltGr, "de", "@", "@", {ch('@')}},
      {"Right Alt+x on a US layout", "KeyX", kAltGr, "us", "x", "x", {ch('x')}},
      {"left Alt+semicolon types it", "Semicolon", kLeftAlt, "us", ";", ";", {ch(';')}},
      {"e acute is no key", "Digit2", kNone, "fr", "\xc3\xa9", "\xc3\xa9", {}},
      {"a Cyrillic letter is no key", "KeyQ", kNone, "ru", "\xd0\xb9", "\xd0\xb9", {}},

      // The keypad's decimal key is the decimal point of whoever types a number on it,
      // whatever the layout puts on it; without Num Lock it is Delete.
      {"keypad decimal", "NumpadDecimal", kNumLock, "us", ".", ".", {ch('.')}},
      {"keypad decimal on a German layout", "NumpadDecimal", kNumLock, "de", ",", ",", {ch('.')}},
      {"keypad decimal without Num Lock",
       "NumpadDecimal",
       kNone,
       "us",
       "Delete",
       "",
       {ext(kc::kDelete)}},
      {"keypad 4 without Num Lock", "Numpad4", kNone, "us", "ArrowLeft", "", {ext(kc::kLeft)}},
      {"keypad Enter", "NumpadEnter", kNumLock, "us", "Enter", "", {ch(kEnter)}},

      // Keys with a code of their own, whatever modifiers are held.
      {"Enter", "Enter", kNone, "us", "Enter", "", {ch(kEnter)}},
      {"Ctrl+Enter", "Enter", kCtrl, "us", "Enter", "", {ch(kEnter)}},
      {"Backspace", "Backspace", kNone, "us", "Backspace", "", {ch(kBackspace)}},
      {"Shift+Tab", "Tab", kShift, "us", "Tab", "", {ch(kTab)}},
      {"Escape", "Escape", kCapsLock, "us", "Escape", "", {ch(kEscape)}},
      {"Up", "ArrowUp", kNone, "us", "ArrowUp", "", {ext(kc::kUp)}},
      {"Down", "ArrowDown", kNone, "us", "ArrowDown", "", {ext(kc::kDown)}},
      {"Left", "ArrowLeft", kNone, "us", "ArrowLeft", "", {ext(kc::kLeft)}},
      {"Shift+Right", "ArrowRight", kShift, "us", "ArrowRight", "", {ext(kc::kRight)}},
      {"Home", "Home", kNone, "us", "Home", "", {ext(kc::kHome)}},
      {"End", "End", kNone, "us", "End", "", {ext(kc::kEnd)}},
      {"Page Up", "PageUp", kNone, "us", "PageUp", "", {ext(kc::kPageUp)}},
      {"Page Down", "PageDown", kNone, "us", "PageDown", "", {ext(kc::kPageDown)}},
      {"Insert", "Insert", kNone, "us", "Insert", "", {ext(kc::kInsert)}},
      {"Delete", "Delete", kNone, "us", "Delete", "", {ext(kc::kDelete)}},
      {"Ctrl+Alt+Delete", "Delete", kCtrl | kLeftAlt, "us", "Delete", "", {ext(kc::kDelete)}},
      {"F1", "F1", kNone, "us", "F1", "", {ext(59)}},
      {"F3", "F3", kNone, "us", "F3", "", {ext(61)}, kSdl | kWayland},
      {"F5", "F5", kNone, "us", "F5", "", {ext(63)}, kSdl | kWayland},
      {"F6", "F6", kNone, "us", "F6", "", {ext(64)}, kSdl | kWayland},
      {"F10", "F10", kNone, "us", "F10", "", {ext(68)}},
      {"F11", "F11", kNone, "us", "F11", "", {ext(133)}, kSdl | kWayland},
      {"F12", "F12", kNone, "us", "F12", "", {ext(134)}, kSdl | kWayland},
      {"Alt+F4", "F4", kLeftAlt, "us", "F4", "", {ext(62)}},

      // Ctrl+letter: the control characters 1 to 26, either Ctrl, Shift or not, and by
      // the physical key where the layout's letter is not Latin. The press types nothing.
      {"Ctrl+a", "KeyA", kCtrl, "us", "a", "", {ch(1)}},
      {"Ctrl+z", "KeyZ", kCtrl, "us", "z", "", {ch(26)}},
      {"Ctrl+Shift+w", "KeyW", kCtrl | kShift, "us", "W", "", {ch(23)}},
      {"Ctrl+q on a French layout is Ctrl+a", "KeyQ", kCtrl, "fr", "a", "", {ch(1)}},
      {"Ctrl+q on a Russian layout", "KeyQ", kCtrl, "ru", "\xd0\xb9", "", {ch(17)}},
      // Ctrl+digit types no digit, whether or not the system makes text of it.
      {"Ctrl+1", "Digit1", kCtrl, "us", "1", "1", {}},
      {"Ctrl+9", "Digit9", kCtrl, "us", "9", "9", {}},
      {"Ctrl+0", "Digit0", kCtrl, "us", "0", "0", {}},
      {"Ctrl+5", "Digit5", kCtrl, "us", "5", "", {}},
      {"Ctrl+full stop", "Period", kCtrl, "us", ".", ".", {}},

      // Left Alt+letter or digit: the PC scan code of the key, by rows of the keyboard.
      {"Alt+q", "KeyQ", kLeftAlt, "us", "q", "q", {ext(16)}},
      {"Alt+p", "KeyP", kLeftAlt, "us", "p", "p", {ext(25)}},
      {"Alt+a", "KeyA", kLeftAlt, "us", "a", "a", {ext(30)}},
      {"Alt+l", "KeyL", kLeftAlt, "us", "l", "l", {ext(38)}},
      {"Alt+z", "KeyZ", kLeftAlt, "us", "z", "z", {ext(44)}},
      {"Alt+m", "KeyM", kLeftAlt, "us", "m", "m", {ext(50)}},
      {"Alt+w", "KeyW", kLeftAlt, "us", "w", "w", {ext(17)}},
      {"Alt+Shift+c", "KeyC", kLeftAlt | kShift, "us", "C", "C", {ext(46)}},
      {"Alt+1", "Digit1", kLeftAlt, "us", "1", "1", {ext(120)}},
      {"Alt+9", "Digit9", kLeftAlt, "us", "9", "9", {ext(128)}},
      {"Alt+0", "Digit0", kLeftAlt, "us", "0", "0", {ext(129)}},
      {"Ctrl+Alt+a: Alt decides", "KeyA", kCtrl | kLeftAlt, "us", "a", "", {ext(30)}},
      {"Alt+q on a French layout is Alt+a", "KeyQ", kLeftAlt, "fr", "a", "a", {ext(30)}},
      {"Alt+q on a Russian layout", "KeyQ", kLeftAlt, "ru", "\xd0\xb9", "\xd0\xb9", {ext(16)}},

      // A page leaves the browser its own shortcuts: reload, the address bar, Back and
      // Forward, full screen, developer tools, Find, Print, Save, zoom. The page's browser
      // tests take them from here (page_key_cases_json).
      {"F3 finds in the page", "F3", kNone, "us", "F3", "", {}, kPage},
      {"F5 reloads the page", "F5", kNone, "us", "F5", "", {}, kPage},
      {"Ctrl+F5 reloads the page", "F5", kCtrl, "us", "F5", "", {}, kPage},
      {"F6 goes to the address bar", "F6", kNone, "us", "F6", "", {}, kPage},
      {"F11 is the browser's full screen", "F11", kNone, "us", "F11", "", {}, kPage},
      {"F12 opens the developer tools", "F12", kNone, "us", "F12", "", {}, kPage},
      {"Ctrl+r reloads the page", "KeyR", kCtrl, "us", "r", "", {}, kPage},
      {"Ctrl+Shift+r reloads the page", "KeyR", kCtrl | kShift, "us", "R", "", {}, kPage},
      {"Ctrl+l goes to the address bar", "KeyL", kCtrl, "us", "l", "", {}, kPage},
      {"Ctrl+f finds in the page", "KeyF", kCtrl, "us", "f", "", {}, kPage},
      {"Ctrl+p prints", "KeyP", kCtrl, "us", "p", "", {}, kPage},
      {"Ctrl+s saves", "KeyS", kCtrl, "us", "s", "", {}, kPage},
      {"Ctrl+Shift+i opens the developer tools", "KeyI", kCtrl | kShift, "us", "I", "", {}, kPage},
      {"Ctrl+Shift+j opens the console", "KeyJ", kCtrl | kShift, "us", "J", "", {}, kPage},
      {"Ctrl+Shift+c inspects", "KeyC", kCtrl | kShift, "us", "C", "", {}, kPage},
      {"Alt+d goes to the address bar", "KeyD", kLeftAlt, "us", "d", "d", {}, kPage},
      {"Alt+Left goes back", "ArrowLeft", kLeftAlt, "us", "ArrowLeft", "", {}, kPage},
      {"Alt+Right goes forward", "ArrowRight", kLeftAlt, "us", "ArrowRight", "", {}, kPage},
      // Zoom is no key anywhere, and the browser's on a page.
      {"Ctrl+plus zooms in", "Equal", kCtrl | kShift, "us", "+", "", {}, kPage},
      {"Ctrl+minus zooms out", "Minus", kCtrl, "us", "-", "", {}, kPage},
      {"Ctrl+0 resets the zoom", "Digit0", kCtrl, "us", "0", "", {}, kPage},
      // Their neighbours stay the program's everywhere.
      {"Ctrl+i", "KeyI", kCtrl, "us", "i", "", {ch(9)}},
      {"Ctrl+c", "KeyC", kCtrl, "us", "c", "", {ch(3)}},
      {"Alt+e", "KeyE", kLeftAlt, "us", "e", "e", {ext(18)}},
      {"Alt+Up", "ArrowUp", kLeftAlt, "us", "ArrowUp", "", {ext(kc::kUp)}},
      {"Ctrl+Left", "ArrowLeft", kCtrl, "us", "ArrowLeft", "", {ext(kc::kLeft)}},
      {"F9", "F9", kNone, "us", "F9", "", {ext(67)}},

      // Nothing: modifiers alone, dead keys, keys without a meaning, system shortcuts.
      {"Shift alone", "ShiftLeft", kShift, "us", "Shift", "", {}},
      {"Right Shift alone", "ShiftRight", kShift, "us", "Shift", "", {}},
      {"Ctrl alone", "ControlLeft", kCtrl, "us", "Control", "", {}},
      {"left Alt alone", "AltLeft", kLeftAlt, "us", "Alt", "", {}},
      {"AltGr alone", "AltRight", kAltGr, "de", "AltGraph", "", {}},
      {"Meta alone", "MetaLeft", kMeta, "us", "Meta", "", {}},
      {"Caps Lock", "CapsLock", kNone, "us", "CapsLock", "", {}},
      {"Num Lock", "NumLock", kNone, "us", "NumLock", "", {}},
      {"dead circumflex", "BracketLeft", kNone, "fr", "Dead", "", {}},
      {"Meta+r", "KeyR", kMeta, "us", "r", "r", {}},
      {"Context menu key", "ContextMenu", kNone, "us", "ContextMenu", "", {}},
  };
  return cases;
}

}  // namespace key_cases
