// The SDL window's key translation: the table of key cases as SDL reports each press,
// and sequences of events where one press must yield one key.
#include "sdl/sdl_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "key_cases.hpp"
#include "key_printing.hpp"

namespace screen {

namespace {

constexpr std::uint16_t mods(int m) { return static_cast<std::uint16_t>(m); }

// The SDL key code of a physical key under a layout: letters and digits by the
// layout's Latin character (SDL falls back to the physical key where it has none).
SDL_Keycode sdl_keycode(std::string_view code, std::string_view layout) {
  if (code.size() == 4 && code.starts_with("Key")) {
    char letter = static_cast<char>(code.back() - 'A' + 'a');
    if (layout == "fr") {  // AZERTY swaps A with Q and Z with W
      const std::string_view from = "aqzw", to = "qawz";
      if (const auto at = from.find(letter); at != std::string_view::npos) letter = to[at];
    } else if (layout == "de") {  // QWERTZ swaps Y and Z
      if (letter == 'y' || letter == 'z') letter = letter == 'y' ? 'z' : 'y';
    }
    return letter;
  }
  if (code.size() == 6 && code.starts_with("Digit")) return code.back();
  if (code.size() == 7 && code.starts_with("Numpad") && code.back() >= '0' && code.back() <= '9') {
    return code.back() == '0' ? SDLK_KP_0 : SDLK_KP_1 + (code.back() - '1');
  }
  if (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = std::stoi(std::string(code.substr(1)));
    return n <= 12 ? SDLK_F1 + (n - 1) : SDLK_F13;
  }
  const struct {
    std::string_view code;
    SDL_Keycode sym;
  } named[] = {
      {"Enter", SDLK_RETURN},
      {"NumpadEnter", SDLK_KP_ENTER},
      {"NumpadDecimal", SDLK_KP_PERIOD},
      {"Backspace", SDLK_BACKSPACE},
      {"Tab", SDLK_TAB},
      {"Escape", SDLK_ESCAPE},
      {"ArrowUp", SDLK_UP},
      {"ArrowDown", SDLK_DOWN},
      {"ArrowLeft", SDLK_LEFT},
      {"ArrowRight", SDLK_RIGHT},
      {"Home", SDLK_HOME},
      {"End", SDLK_END},
      {"PageUp", SDLK_PAGEUP},
      {"PageDown", SDLK_PAGEDOWN},
      {"Insert", SDLK_INSERT},
      {"Delete", SDLK_DELETE},
      {"Space", SDLK_SPACE},
      {"Period", SDLK_PERIOD},
      {"Semicolon", SDLK_SEMICOLON},
      {"Backquote", SDLK_BACKQUOTE},
      {"BracketLeft", SDLK_LEFTBRACKET},
      {"ShiftLeft", SDLK_LSHIFT},
      {"ShiftRight", SDLK_RSHIFT},
      {"ControlLeft", SDLK_LCTRL},
      {"AltLeft", SDLK_LALT},
      {"AltRight", SDLK_RALT},
      {"MetaLeft", SDLK_LGUI},
      {"CapsLock", SDLK_CAPSLOCK},
      {"NumLock", SDLK_NUMLOCKCLEAR},
      {"ContextMenu", SDLK_APPLICATION},
  };
  for (const auto& n : named) {
    if (n.code == code) return n.sym;
  }
  ADD_FAILURE() << "no SDL key code for " << code;
  return SDLK_UNKNOWN;
}

// SDL's modifier state for the modifiers held. `altgr` is how the system reports AltGr:
// X11 as the right Alt, Windows as the left Ctrl with the right Alt.
int sdl_modifiers(unsigned held, int altgr) {
  using namespace key_cases;
  int mod = KMOD_NONE;
  if (held & kShift) mod |= KMOD_LSHIFT;
  if (held & kCtrl) mod |= KMOD_LCTRL;
  if (held & kLeftAlt) mod |= KMOD_LALT;
  if (held & kAltGr) mod |= altgr;
  if (held & kMeta) mod |= KMOD_LGUI;
  if (held & kNumLock) mod |= KMOD_NUM;
  if (held & kCapsLock) mod |= KMOD_CAPS;
  return mod;
}

TEST(SdlKeyboard, RunsTheTableOfKeyCases) {
  int checked = 0;
  for (const key_cases::KeyCase& c : key_cases::all()) {
    if ((c.hosts & key_cases::kSdl) == 0) continue;
    for (const int altgr : {int{KMOD_RALT}, KMOD_LCTRL | KMOD_RALT}) {
      if (altgr != KMOD_RALT && (c.modifiers & key_cases::kAltGr) == 0) continue;
      SdlKeyboard keyboard;
      std::vector<Key> got;
      if (const auto key = keyboard.key_down(sdl_keycode(c.code, c.layout),
                                             mods(sdl_modifiers(c.modifiers, altgr)))) {
        got.push_back(*key);
      }
      if (!c.text.empty()) {
        for (const Key& key : keyboard.text_input(c.text)) got.push_back(key);
      }
      EXPECT_EQ(got, c.expected) << c.what << (altgr == KMOD_RALT ? "" : ", AltGr as Ctrl+Alt");
      ++checked;
    }
  }
  EXPECT_GT(checked, 70);
}

// Keys no table row covers: SDL's own names for keys that mean nothing here.
TEST(SdlKeyboard, KeysWithoutAMeaningGiveNothing) {
  for (const SDL_Keycode sym : {SDLK_SCROLLLOCK, SDLK_PRINTSCREEN, SDLK_F13, SDLK_MODE}) {
    SdlKeyboard keyboard;
    EXPECT_EQ(keyboard.key_down(sym, mods(KMOD_NONE)), std::nullopt) << SDL_GetKeyName(sym);
  }
}

// The events of typing, in the order SDL delivers them, and the keys they must queue.
struct Event {
  SDL_Keycode sym;  // a key-down when `text` is null
  int mod;
  const char* text;  // a text input otherwise
};
Event down(SDL_Keycode sym, int mod = KMOD_NONE) { return {sym, mod, nullptr}; }
Event text(const char* typed) { return {SDLK_UNKNOWN, KMOD_NONE, typed}; }

std::vector<Key> translate(const std::vector<Event>& events) {
  SdlKeyboard keyboard;
  std::vector<Key> keys;
  for (const Event& e : events) {
    if (e.text == nullptr) {
      if (const std::optional<Key> key = keyboard.key_down(e.sym, mods(e.mod)))
        keys.push_back(*key);
    } else {
      for (const Key& key : keyboard.text_input(e.text)) keys.push_back(key);
    }
  }
  return keys;
}

TEST(SdlKeyboard, EveryPressYieldsOneKey) {
  const struct {
    const char* what;
    std::vector<Event> events;
    std::vector<Key> expected;
  } cases[] = {
      {"a character comes from its text",
       {down(SDLK_w), text("w"), down(SDLK_q, KMOD_LSHIFT), text("Q")},
       {Key::character('w'), Key::character('Q')}},
      {"auto-repeat counts as presses",
       {down(SDLK_7), text("7"), down(SDLK_7), text("7"), down(SDLK_BACKSPACE),
        down(SDLK_BACKSPACE)},
       {Key::character('7'), Key::character('7'), Key::character(kBackspace),
        Key::character(kBackspace)}},
      {"the text of an Alt combination is dropped",
       {down(SDLK_x, KMOD_LALT), text("x"), down(SDLK_y), text("y")},
       {Key::extended(45), Key::character('y')}},
      {"the text of a Ctrl combination is dropped",
       {down(SDLK_c, KMOD_LCTRL), text("c"), down(SDLK_d), text("d")},
       {Key::character(3), Key::character('d')}},
      {"only the text right after the combination is dropped",
       {down(SDLK_a, KMOD_LCTRL), down(SDLK_b), text("b")},
       {Key::character(1), Key::character('b')}},
      {"Ctrl+digit that the system typed no text for drops nothing later",
       {down(SDLK_5, KMOD_LCTRL), down(SDLK_5), text("5")},
       {Key::character('5')}},
      {"the keypad's decimal key held down types points",
       {down(SDLK_KP_PERIOD, KMOD_NUM), text(","), down(SDLK_KP_PERIOD, KMOD_NUM), text(",")},
       {Key::character('.'), Key::character('.')}},
      {"a modifier alone queues nothing and drops nothing",
       {down(SDLK_LSHIFT, KMOD_LSHIFT), down(SDLK_LCTRL, KMOD_LCTRL), down(SDLK_LALT, KMOD_LALT),
        down(SDLK_e), text("e")},
       {Key::character('e')}},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.events), c.expected) << c.what;
}

}  // namespace
}  // namespace screen
