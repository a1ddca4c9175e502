// Translation of SDL keyboard events into queued keys; pure, so no display is needed.
#include "desktop/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "key_printing.hpp"

namespace screen {

namespace {

namespace kc = key_code;

// The KMOD_ flags combine with | into an int, while the functions under test are handed a 16-bit
// modifier state, so the narrowing is spelled out once here.
constexpr std::uint16_t mods(int m) { return static_cast<std::uint16_t>(m); }

// One key-down and the key it must queue by itself. An empty `expected` means the press alone
// queues nothing, either because a text input is to bring the character or because the key has no
// meaning here.
struct KeyDownCase {
  const char* what;
  SDL_Keycode sym;
  int mod;
  std::optional<Key> expected;
};

// The samples sit at the ends and breaks of the runs of codes: F1 to F10 run from 59 to 68, but
// F11 goes on at 133 instead of 69. Ctrl+letter gives the letter's place in the alphabet, so w is
// 23. Ctrl+Alt+a settles which modifier wins: it must give 30, the Alt code, and not 1.
const KeyDownCase kKeyDownCases[] = {
    // Keys without a printable character, whatever modifiers are held.
    {"Enter", SDLK_RETURN, KMOD_NONE, Key::character(kEnter)},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Key::character(kEnter)},
    {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, Key::character(kEnter)},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Key::character(kBackspace)},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Key::character(kTab)},
    {"Escape", SDLK_ESCAPE, KMOD_CAPS, Key::character(kEscape)},
    {"Up", SDLK_UP, KMOD_NONE, Key::extended(kc::kUp)},
    {"Down", SDLK_DOWN, KMOD_NONE, Key::extended(kc::kDown)},
    {"Left", SDLK_LEFT, KMOD_NONE, Key::extended(kc::kLeft)},
    {"Right", SDLK_RIGHT, KMOD_RSHIFT, Key::extended(kc::kRight)},
    {"Home", SDLK_HOME, KMOD_NONE, Key::extended(kc::kHome)},
    {"End", SDLK_END, KMOD_NONE, Key::extended(kc::kEnd)},
    {"Page Up", SDLK_PAGEUP, KMOD_NONE, Key::extended(kc::kPageUp)},
    {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, Key::extended(kc::kPageDown)},
    {"Insert", SDLK_INSERT, KMOD_NONE, Key::extended(kc::kInsert)},
    {"Delete", SDLK_DELETE, KMOD_NONE, Key::extended(kc::kDelete)},
    {"F1", SDLK_F1, KMOD_NONE, Key::extended(59)},
    {"F5", SDLK_F5, KMOD_NONE, Key::extended(63)},
    {"F10", SDLK_F10, KMOD_NONE, Key::extended(68)},
    {"F11", SDLK_F11, KMOD_NONE, Key::extended(133)},
    {"F12", SDLK_F12, KMOD_NONE, Key::extended(134)},
    {"Alt+F4", SDLK_F4, KMOD_LALT, Key::extended(62)},

    // Printable characters come from text input, never from the key-down.
    {"a", SDLK_a, KMOD_NONE, std::nullopt},
    {"Shift+w", SDLK_w, KMOD_LSHIFT, std::nullopt},
    {"Caps Lock+q", SDLK_q, KMOD_CAPS, std::nullopt},
    {"7", SDLK_7, KMOD_NONE, std::nullopt},
    {"space", SDLK_SPACE, KMOD_NONE, std::nullopt},
    {"keypad 8", SDLK_KP_8, KMOD_NUM, std::nullopt},

    // Ctrl+letter: control characters 1 to 26, either Ctrl, Shift or not.
    {"Ctrl+a", SDLK_a, KMOD_LCTRL, Key::character(1)},
    {"Ctrl+z", SDLK_z, KMOD_RCTRL, Key::character(26)},
    {"Ctrl+Shift+w", SDLK_w, KMOD_LCTRL | KMOD_LSHIFT, Key::character(23)},
    {"Ctrl+1", SDLK_1, KMOD_LCTRL, std::nullopt},

    // Left Alt+letter or digit: the PC scan code of the key, by rows of the keyboard.
    {"Alt+q", SDLK_q, KMOD_LALT, Key::extended(16)},
    {"Alt+p", SDLK_p, KMOD_LALT, Key::extended(25)},
    {"Alt+a", SDLK_a, KMOD_LALT, Key::extended(30)},
    {"Alt+l", SDLK_l, KMOD_LALT, Key::extended(38)},
    {"Alt+z", SDLK_z, KMOD_LALT, Key::extended(44)},
    {"Alt+m", SDLK_m, KMOD_LALT, Key::extended(50)},
    {"Alt+w", SDLK_w, KMOD_LALT, Key::extended(17)},
    {"Alt+Shift+c", SDLK_c, KMOD_LALT | KMOD_LSHIFT, Key::extended(46)},
    {"Alt+1", SDLK_1, KMOD_LALT, Key::extended(120)},
    {"Alt+9", SDLK_9, KMOD_LALT, Key::extended(128)},
    {"Alt+0", SDLK_0, KMOD_LALT, Key::extended(129)},
    {"Ctrl+Alt+a: Alt decides", SDLK_a, KMOD_LCTRL | KMOD_LALT, Key::extended(30)},
    {"Right Alt+q types through text input", SDLK_q, KMOD_RALT, std::nullopt},
    {"Alt+semicolon", SDLK_SEMICOLON, KMOD_LALT, std::nullopt},

    // A modifier key alone is no key, nor is a key without a mapping.
    {"Left Shift", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    {"Right Shift", SDLK_RSHIFT, KMOD_RSHIFT, std::nullopt},
    {"Left Ctrl", SDLK_LCTRL, KMOD_LCTRL, std::nullopt},
    {"Right Ctrl", SDLK_RCTRL, KMOD_RCTRL, std::nullopt},
    {"Left Alt", SDLK_LALT, KMOD_LALT, std::nullopt},
    {"Right Alt", SDLK_RALT, KMOD_RALT, std::nullopt},
    {"AltGr", SDLK_MODE, KMOD_MODE, std::nullopt},
    {"Left GUI", SDLK_LGUI, KMOD_LGUI, std::nullopt},
    {"Caps Lock", SDLK_CAPSLOCK, KMOD_CAPS, std::nullopt},
    {"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NUM, std::nullopt},
    {"Scroll Lock", SDLK_SCROLLLOCK, KMOD_NONE, std::nullopt},
    {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, std::nullopt},
    {"F13", SDLK_F13, KMOD_NONE, std::nullopt},
    {"Menu", SDLK_APPLICATION, KMOD_NONE, std::nullopt},
};

// Each row is a call of its own with no translator behind it, so rows can be added in any order. A
// failed row reports its `what` and the loop goes on.
TEST(KeyForKeyDown, TranslatesEachKeyOfTheTable) {
  for (const KeyDownCase& c : kKeyDownCases) {
    EXPECT_EQ(key_for_key_down(c.sym, mods(c.mod)), c.expected) << c.what;
  }
}

// Covers each key of the four rows, where the table above has samples, so a wrong code in the
// middle of a row shows up here.
TEST(KeyForKeyDown, LeftAltLettersAndDigitsFollowTheRowsOfThePcKeyboard) {
  // Scan codes run left to right along each row, starting at the row's first key.
  const struct {
    const char* keys;
    // The code of the row's first key; the others add their index, so r, at index 3, must give 16
    // + 3 = 19.
    int first_code;
  } rows[] = {{"1234567890", 120}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int checked = 0;
  for (const auto& row : rows) {
    for (int i = 0; row.keys[i] != '\0'; ++i) {
      // SDL's key code for a letter or digit is its lower-case ASCII character, so the string
      // doubles as a list of key codes.
      const auto sym = static_cast<SDL_Keycode>(static_cast<unsigned char>(row.keys[i]));
      EXPECT_EQ(key_for_key_down(sym, mods(KMOD_LALT)),
                Key::extended(static_cast<std::uint8_t>(row.first_code + i)))
          << "Alt+" << row.keys[i];
      ++checked;
    }
  }
  // 10 + 10 + 9 + 7 keys. A row cut short would still pass the comparisons above, but not this
  // count.
  EXPECT_EQ(checked, 36);
}

// Space and tilde are the two ends of printable ASCII, 0x20 and 0x7E. A character of several UTF-8
// bytes must vanish whole: the euro sign's three bytes leave "a b", with no key for any of them.
TEST(KeysForText, KeepsPrintableAsciiAndDropsTheRest) {
  const struct {
    const char* text;
    std::string expected;  // one character per key
  } cases[] = {
      {"w", "w"},
      {"W", "W"},
      {" ~", " ~"},
      {"3.5E+7", "3.5E+7"},
      {"\xC3\xA9", ""},            // e acute
      {"a\xE2\x82\xAC b", "a b"},  // euro sign between
      {"\t\x7F\x1B", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string got;
    for (const Key& key : keys_for_text(c.text)) {
      // Just the first byte is collected below, so a longer key would pass unnoticed on that byte
      // alone. The assertion ends the test before that can happen.
      ASSERT_EQ(key.size, 1);
      got += key.bytes[0];
    }
    EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
  }
}

// The events of typing, in the order SDL delivers them, and the keys they must queue.
struct Event {
  SDL_Keycode sym;  // a key-down when `text` is null
  int mod;
  const char* text;  // a text input otherwise
};
Event down(SDL_Keycode sym, int mod = KMOD_NONE) { return {sym, mod, nullptr}; }
// The key code and modifiers are fillers: translate() does not read them for a text input.
Event text(const char* typed) { return {SDLK_UNKNOWN, KMOD_NONE, typed}; }

// One translator sees the whole list, because a key-down can decide what happens to the text after
// it. Each call starts with a new one, so no case inherits a pending drop from the case before.
std::vector<Key> translate(const std::vector<Event>& events) {
  KeyboardTranslator translator;
  std::vector<Key> keys;
  for (const Event& e : events) {
    // The null pointer marks a key-down, so text("") would still be passed on as a text input.
    if (e.text == nullptr) {
      if (const std::optional<Key> key = translator.key_down(e.sym, mods(e.mod)))
        keys.push_back(*key);
    } else {
      for (const Key& key : translator.text_input(e.text)) keys.push_back(key);
    }
  }
  return keys;
}

// A combination that gave a key must swallow the text that follows, or one press would count
// twice: Alt+x queues 45, its "x" is dropped, and y then types as usual. The drop must end at the
// next key-down, so after a Ctrl+a without text the "b" still arrives. Alt+semicolon gives no key,
// so its text is the press's one result and stays.
TEST(KeyboardTranslator, EveryPressYieldsOneKey) {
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
      {"Alt with a key of no mapping keeps its text",
       {down(SDLK_SEMICOLON, KMOD_LALT), text(";")},
       {Key::character(';')}},
      {"a modifier alone queues nothing and drops nothing",
       {down(SDLK_LSHIFT, KMOD_LSHIFT), down(SDLK_LCTRL, KMOD_LCTRL), down(SDLK_LALT, KMOD_LALT),
        down(SDLK_e), text("e")},
       {Key::character('e')}},
  };
  for (const auto& c : cases) EXPECT_EQ(translate(c.events), c.expected) << c.what;
}

}  // namespace
}  // namespace screen
