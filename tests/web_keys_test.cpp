// Translation of page key-downs into queued keys; pure, so it runs natively and under node.
#include "web/web_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "key_printing.hpp"

namespace screen {

namespace {

namespace kc = key_code;

// Checks how a page's key-down becomes a queued key, in two stages. The table test hands
// key_for_page_key_down one event at a time and tells it outright whether the left Alt is held, so
// its rows are independent of each other. The second test drives a PageKeyboard, which has to work
// that out from earlier key-downs, key-ups and loss of focus, so there the order of calls decides
// the results.
enum Modifiers { kNone = 0, kCtrl = 1, kAlt = 2, kMeta = 4 };

// One row of the table: the event's fields, the state of the left Alt, and the key that should
// come out.
struct KeyDownCase {
  const char* what;
  // Either the text typed, in UTF-8, or a name such as "ArrowUp" for a key that types none.
  const char* key;
  // The physical key, whatever the layout: "KeyQ" goes with "a" on a French keyboard and with a
  // Cyrillic letter on a Russian one.
  const char* code;
  // Modifiers or'ed together; an int, because or'ing two values of an unscoped enum gives one.
  int modifiers;
  // Kept apart from kAlt, which is set for either Alt key: with kAlt alone "x" is still typed as a
  // character, while with the left key held a letter or digit turns into an extended key.
  bool left_alt_held;
  // Empty when the key-down should queue nothing.
  std::optional<Key> expected;
};

// Plain typing follows `key`, while the Ctrl and left Alt combinations follow `code`, so they work
// on layouts without Latin letters. Ctrl+KeyW is 23, w being the 23rd letter. Alt codes run along
// a keyboard row: Q is 16 and P, nine keys on, is 25; A starts again at 30 and Z at 44. The digits
// run from 120 for 1 to 129 for 0, which comes last. With Ctrl and the left Alt both held, the Alt
// code wins.
const KeyDownCase kCases[] = {
    // Characters as typed: the layout, Shift and Caps Lock have already decided.
    {"w", "w", "KeyW", kNone, false, Key::character('w')},
    {"Shift+w", "W", "KeyW", kNone, false, Key::character('W')},
    {"q", "q", "KeyQ", kNone, false, Key::character('q')},
    {"7", "7", "Digit7", kNone, false, Key::character('7')},
    {"keypad 8", "8", "Numpad8", kNone, false, Key::character('8')},
    {"space", " ", "Space", kNone, false, Key::character(' ')},
    {"tilde", "~", "Backquote", kNone, false, Key::character('~')},
    {"a French layout's q key", "a", "KeyQ", kNone, false, Key::character('a')},
    {"AltGr+q on a German layout", "@", "KeyQ", kAlt, false, Key::character('@')},
    {"AltGr reported as Ctrl+Alt", "@", "KeyQ", kCtrl | kAlt, false, Key::character('@')},
    {"right Alt+x", "x", "KeyX", kAlt, false, Key::character('x')},
    {"left Alt+semicolon", ";", "Semicolon", kAlt, true, Key::character(';')},

    // Keys with a code of their own, whatever modifiers are held.
    {"Enter", "Enter", "Enter", kNone, false, Key::character(kEnter)},
    {"keypad Enter", "Enter", "NumpadEnter", kNone, false, Key::character(kEnter)},
    {"Ctrl+Enter", "Enter", "Enter", kCtrl, false, Key::character(kEnter)},
    {"Backspace", "Backspace", "Backspace", kNone, false, Key::character(kBackspace)},
    {"Shift+Tab", "Tab", "Tab", kNone, false, Key::character(kTab)},
    {"Escape", "Escape", "Escape", kNone, false, Key::character(kEscape)},
    {"Up", "ArrowUp", "ArrowUp", kNone, false, Key::extended(kc::kUp)},
    {"Down", "ArrowDown", "ArrowDown", kNone, false, Key::extended(kc::kDown)},
    {"Left", "ArrowLeft", "ArrowLeft", kNone, false, Key::extended(kc::kLeft)},
    {"Right", "ArrowRight", "ArrowRight", kNone, false, Key::extended(kc::kRight)},
    {"keypad 4 without Num Lock", "ArrowLeft", "Numpad4", kNone, false, Key::extended(kc::kLeft)},
    {"Home", "Home", "Home", kNone, false, Key::extended(kc::kHome)},
    {"End", "End", "End", kNone, false, Key::extended(kc::kEnd)},
    {"Page Up", "PageUp", "PageUp", kNone, false, Key::extended(kc::kPageUp)},
    {"Page Down", "PageDown", "PageDown", kNone, false, Key::extended(kc::kPageDown)},
    {"Insert", "Insert", "Insert", kNone, false, Key::extended(kc::kInsert)},
    {"Delete", "Delete", "Delete", kNone, false, Key::extended(kc::kDelete)},
    {"F1", "F1", "F1", kNone, false, Key::extended(59)},
    {"F5", "F5", "F5", kNone, false, Key::extended(63)},
    {"F10", "F10", "F10", kNone, false, Key::extended(68)},
    {"F11", "F11", "F11", kNone, false, Key::extended(133)},
    {"F12", "F12", "F12", kNone, false, Key::extended(134)},
    {"Alt+F4", "F4", "F4", kAlt, true, Key::extended(62)},

    // Ctrl+letter: control characters 1 to 26; Shift, Caps Lock and layout alike.
    {"Ctrl+a", "a", "KeyA", kCtrl, false, Key::character(1)},
    {"Ctrl+z", "z", "KeyZ", kCtrl, false, Key::character(26)},
    {"Ctrl+Shift+w", "W", "KeyW", kCtrl, false, Key::character(23)},
    {"Ctrl+q on a Russian layout", "\xd0\xb9", "KeyQ", kCtrl, false, Key::character(17)},
    {"Ctrl+1", "1", "Digit1", kCtrl, false, std::nullopt},
    {"Ctrl+Alt+Delete", "Delete", "Delete", kCtrl | kAlt, true, Key::extended(kc::kDelete)},

    // Left Alt+letter or digit: the PC scan code of the key, by rows of the keyboard.
    {"Alt+q", "q", "KeyQ", kAlt, true, Key::extended(16)},
    {"Alt+p", "p", "KeyP", kAlt, true, Key::extended(25)},
    {"Alt+a", "a", "KeyA", kAlt, true, Key::extended(30)},
    {"Alt+l", "l", "KeyL", kAlt, true, Key::extended(38)},
    {"Alt+z", "z", "KeyZ", kAlt, true, Key::extended(44)},
    {"Alt+m", "m", "KeyM", kAlt, true, Key::extended(50)},
    {"Alt+Shift+W", "W", "KeyW", kAlt, true, Key::extended(17)},
    {"Ctrl+Alt+w", "w", "KeyW", kCtrl | kAlt, true, Key::extended(17)},
    {"Alt+1", "1", "Digit1", kAlt, true, Key::extended(120)},
    {"Alt+9", "9", "Digit9", kAlt, true, Key::extended(128)},
    {"Alt+0", "0", "Digit0", kAlt, true, Key::extended(129)},
    {"Alt+q on a Greek layout", "\xcf\x82", "KeyQ", kAlt, true, Key::extended(16)},
    {"Alt+letter that a Mac turns into a symbol", "\xc5\x93", "KeyQ", kAlt, true,
     Key::extended(16)},

    // Nothing: modifiers alone, dead keys, non-ASCII characters, shortcuts of the system.
    {"Shift alone", "Shift", "ShiftLeft", kNone, false, std::nullopt},
    {"left Alt alone", "Alt", "AltLeft", kAlt, true, std::nullopt},
    {"Control alone", "Control", "ControlLeft", kCtrl, false, std::nullopt},
    {"Caps Lock", "CapsLock", "CapsLock", kNone, false, std::nullopt},
    {"dead key", "Dead", "BracketLeft", kNone, false, std::nullopt},
    {"e acute", "\xc3\xa9", "Digit2", kNone, false, std::nullopt},
    {"unidentified", "Unidentified", "", kNone, false, std::nullopt},
    {"Meta+r", "r", "KeyR", kMeta, false, std::nullopt},
    {"Context menu key", "ContextMenu", "ContextMenu", kNone, false, std::nullopt},
};

TEST(WebKeys, KeyDownsTranslateAsOnTheDesktop) {
  for (const KeyDownCase& c : kCases) {
    // Unpacks the bits into the separate flags a page event carries. Shift has no flag here: it
    // shows only in `key`, as "W" for "w".
    const PageKeyDown event{.key = c.key,
                            .code = c.code,
                            .ctrl = (c.modifiers & kCtrl) != 0,
                            .alt = (c.modifiers & kAlt) != 0,
                            .meta = (c.modifiers & kMeta) != 0};
    // An EXPECT, so one failing row doesn't hide those after it.
    EXPECT_EQ(key_for_page_key_down(event, c.left_alt_held), c.expected) << c.what;
  }
}

// Alt held with the left key makes a combination; the right key alone (AltGr) types.
TEST(WebKeys, TheKeyboardFollowsTheLeftAltKey) {
  // One keyboard for the whole test: each expectation below rests on the calls before it.
  PageKeyboard keyboard;
  // The same event is sent again and again, so a different answer can come only from what the
  // keyboard remembers.
  const PageKeyDown alt_q{.key = "q", .code = "KeyQ", .alt = true};
  // The event says Alt, but no "AltLeft" has gone down, so it counts as the right key and types.
  EXPECT_EQ(keyboard.key_down(alt_q), Key::character('q')) << "right Alt held";

  // Queues nothing itself, yet is remembered for the key-downs that follow.
  EXPECT_EQ(keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true}), std::nullopt);
  EXPECT_EQ(keyboard.key_down(alt_q), Key::extended(16)) << "left Alt held";
  // Using the left Alt once doesn't use it up: it holds until its key-up or the loss of focus.
  EXPECT_EQ(keyboard.key_down(alt_q), Key::extended(16)) << "left Alt held, key repeat";

  // Letting go of the other Alt must leave the left one held.
  keyboard.key_up("AltRight");
  EXPECT_EQ(keyboard.key_down(alt_q), Key::extended(16)) << "the right Alt let go";
  keyboard.key_up("AltLeft");
  EXPECT_EQ(keyboard.key_down(alt_q), Key::character('q')) << "the left Alt let go";

  // Alt+Tab away: the left Alt's key-up goes to another window.
  keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true});
  // Stands in for the key-up that won't arrive; without it the left Alt would seem held on return,
  // and AltGr characters would come out as Alt combinations.
  keyboard.focus_lost();
  EXPECT_EQ(keyboard.key_down(alt_q), Key::character('q')) << "after the page lost the keyboard";
  EXPECT_EQ(keyboard.key_down({.key = "q", .code = "KeyQ"}), Key::character('q'));
}

}  // namespace
}  // namespace screen
