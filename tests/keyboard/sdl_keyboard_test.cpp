// The SDL window's key translation: the table of key cases and the sequences of typing as
// SDL reports them, and the events no table row covers.
#include "sdl/sdl_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "key_cases.hpp"
#include "key_printing.hpp"
#include "key_sequences.hpp"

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

// How SDL reports a sequence of typing: a key-down with the modifier state of the keys
// held (the key's own included), then the text the press typed. Auto-repeat sends the held
// key's events again, and SDL lets every key go when the window loses the keyboard.
class SdlTyping {
 public:
  explicit SdlTyping(std::string_view layout) : layout_(layout) {}

  std::vector<Key> step(const key_cases::Step& s) {
    using key_cases::Step;
    std::vector<Key> keys;
    switch (s.kind) {
      case Step::press:
        mod_ |= modifier_of(s.code);
        mod_ ^= lock_of(s.code);
        down(s, keys);
        if (modifier_of(s.code) == 0 && lock_of(s.code) == 0) held_ = s;
        break;
      case Step::release:
        mod_ &= ~modifier_of(s.code);
        if (held_ && held_->code == s.code) held_.reset();
        break;
      case Step::repeat:
        if (held_) down(*held_, keys);
        break;
      case Step::focus_lost:
        mod_ &= KMOD_NUM | KMOD_CAPS;
        held_.reset();
        break;
    }
    return keys;
  }

 private:
  static int modifier_of(std::string_view code) {
    const struct {
      std::string_view code;
      int mod;
    } modifiers[] = {{"ShiftLeft", KMOD_LSHIFT},  {"ShiftRight", KMOD_RSHIFT},
                     {"ControlLeft", KMOD_LCTRL}, {"AltLeft", KMOD_LALT},
                     {"AltRight", KMOD_RALT},     {"MetaLeft", KMOD_LGUI}};
    for (const auto& m : modifiers) {
      if (m.code == code) return m.mod;
    }
    return 0;
  }
  static int lock_of(std::string_view code) {
    return code == "NumLock" ? KMOD_NUM : code == "CapsLock" ? KMOD_CAPS : 0;
  }

  void down(const key_cases::Step& s, std::vector<Key>& keys) {
    if (const std::optional<Key> key = keyboard_.key_down(sdl_keycode(s.code, layout_), mods(mod_)))
      keys.push_back(*key);
    if (!s.text.empty()) {
      for (const Key& key : keyboard_.text_input(s.text)) keys.push_back(key);
    }
  }

  std::string_view layout_;
  SdlKeyboard keyboard_;
  int mod_ = KMOD_NONE;
  std::optional<key_cases::Step> held_;
};

TEST(SdlKeyboard, RunsTheSequencesOfTyping) {
  for (const key_cases::KeySequence& sequence : key_cases::sequences()) {
    SdlTyping typing(sequence.layout);
    std::vector<Key> got;
    for (const key_cases::Step& s : sequence.steps) {
      for (const Key& key : typing.step(s)) got.push_back(key);
    }
    EXPECT_EQ(got, sequence.expected) << sequence.what;
  }
}

}  // namespace
}  // namespace screen
