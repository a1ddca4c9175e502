// The Wayland window's key translation: the table of key cases and the sequences of typing
// as a compositor reports them (the key events and modifier masks of a keymap compiled
// from the layout's name), and the keyboard's own: repeat, focus, keymap changes. The
// console's, the same table and sequences as the kernel reports them: key events alone,
// the modifiers kept by the keyboard itself, the repeat the kernel's.
#include "xkb/xkb_keyboard.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "key_cases.hpp"
#include "key_printing.hpp"
#include "key_sequences.hpp"
#include "xkb/xkb_handles.hpp"

namespace screen::wayland {
namespace {

// The evdev code of a physical key named as KeyboardEvent.code names it.
std::uint32_t evdev_code(std::string_view code) {
  static const std::map<std::string_view, std::uint32_t> kCodes = {
      {"KeyA", KEY_A},
      {"KeyB", KEY_B},
      {"KeyC", KEY_C},
      {"KeyD", KEY_D},
      {"KeyE", KEY_E},
      {"KeyF", KEY_F},
      {"KeyG", KEY_G},
      {"KeyH", KEY_H},
      {"KeyI", KEY_I},
      {"KeyJ", KEY_J},
      {"KeyK", KEY_K},
      {"KeyL", KEY_L},
      {"KeyM", KEY_M},
      {"KeyN", KEY_N},
      {"KeyO", KEY_O},
      {"KeyP", KEY_P},
      {"KeyQ", KEY_Q},
      {"KeyR", KEY_R},
      {"KeyS", KEY_S},
      {"KeyT", KEY_T},
      {"KeyU", KEY_U},
      {"KeyV", KEY_V},
      {"KeyW", KEY_W},
      {"KeyX", KEY_X},
      {"KeyY", KEY_Y},
      {"KeyZ", KEY_Z},
      {"Digit0", KEY_0},
      {"Digit1", KEY_1},
      {"Digit2", KEY_2},
      {"Digit3", KEY_3},
      {"Digit4", KEY_4},
      {"Digit5", KEY_5},
      {"Digit6", KEY_6},
      {"Digit7", KEY_7},
      {"Digit8", KEY_8},
      {"Digit9", KEY_9},
      {"Numpad0", KEY_KP0},
      {"Numpad1", KEY_KP1},
      {"Numpad2", KEY_KP2},
      {"Numpad3", KEY_KP3},
      {"Numpad4", KEY_KP4},
      {"Numpad5", KEY_KP5},
      {"Numpad6", KEY_KP6},
      {"Numpad7", KEY_KP7},
      {"Numpad8", KEY_KP8},
      {"Numpad9", KEY_KP9},
      {"NumpadDecimal", KEY_KPDOT},
      {"NumpadEnter", KEY_KPENTER},
      {"Enter", KEY_ENTER},
      {"Backspace", KEY_BACKSPACE},
      {"Tab", KEY_TAB},
      {"Escape", KEY_ESC},
      {"ArrowUp", KEY_UP},
      {"ArrowDown", KEY_DOWN},
      {"ArrowLeft", KEY_LEFT},
      {"ArrowRight", KEY_RIGHT},
      {"Home", KEY_HOME},
      {"End", KEY_END},
      {"PageUp", KEY_PAGEUP},
      {"PageDown", KEY_PAGEDOWN},
      {"Insert", KEY_INSERT},
      {"Delete", KEY_DELETE},
      {"Space", KEY_SPACE},
      {"Period", KEY_DOT},
      {"Semicolon", KEY_SEMICOLON},
      {"Backquote", KEY_GRAVE},
      {"BracketLeft", KEY_LEFTBRACE},
      {"ShiftLeft", KEY_LEFTSHIFT},
      {"ShiftRight", KEY_RIGHTSHIFT},
      {"ControlLeft", KEY_LEFTCTRL},
      {"AltLeft", KEY_LEFTALT},
      {"AltRight", KEY_RIGHTALT},
      {"MetaLeft", KEY_LEFTMETA},
      {"CapsLock", KEY_CAPSLOCK},
      {"NumLock", KEY_NUMLOCK},
      {"ContextMenu", KEY_COMPOSE},
      {"F1", KEY_F1},
      {"F2", KEY_F2},
      {"F3", KEY_F3},
      {"F4", KEY_F4},
      {"F5", KEY_F5},
      {"F6", KEY_F6},
      {"F7", KEY_F7},
      {"F8", KEY_F8},
      {"F9", KEY_F9},
      {"F10", KEY_F10},
      {"F11", KEY_F11},
      {"F12", KEY_F12},
  };
  const auto found = kCodes.find(code);
  if (found == kCodes.end()) {
    ADD_FAILURE() << "no evdev code for " << code;
    return KEY_RESERVED;
  }
  return found->second;
}

// The compositor's side of one keyboard: the keymap of a layout, the state of its keys,
// and the events a client is sent, delivered to the client's xkb keyboard.
class Compositor {
 public:
  explicit Compositor(std::string_view layout) {
    const std::string name(layout);
    const xkb_rule_names names = {"evdev", "pc105", name.c_str(), "", ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap_) return;
    state_.reset(xkb_state_new(keymap_.get()));
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    // As sent: the text with its terminating NUL.
    keymap_sent_ = client_.set_keymap(std::string_view(text.get(), std::strlen(text.get()) + 1));
  }
  bool ready() const { return keymap_sent_; }

  // A key event, then the modifiers it changed, as a compositor sends them.
  std::vector<Key> key(std::uint32_t code, bool pressed) {
    std::vector<Key> keys = client_.key(code, pressed);
    xkb_state_update_key(state_.get(), code + 8, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (pressed) {
      held_.insert(code);
    } else {
      held_.erase(code);
    }
    send_modifiers();
    return keys;
  }
  std::vector<Key> tap(std::uint32_t code) {
    std::vector<Key> keys = key(code, true);
    key(code, false);
    return keys;
  }
  // The keyboard goes to another window (wl_keyboard.leave): keys let go meanwhile are
  // let go there, and the modifiers sent on its return hold none of them.
  void leave() {
    client_.focus_lost();
    for (const std::uint32_t code : held_) xkb_state_update_key(state_.get(), code + 8, XKB_KEY_UP);
    held_.clear();
    send_modifiers();
  }
  std::vector<Key> repeat() { return client_.repeat(); }
  XkbKeyboard& client() { return client_; }

 private:
  void send_modifiers() {
    const auto mods = [&](xkb_state_component c) {
      return xkb_state_serialize_mods(state_.get(), c);
    };
    client_.modifiers(mods(XKB_STATE_MODS_DEPRESSED), mods(XKB_STATE_MODS_LATCHED),
                      mods(XKB_STATE_MODS_LOCKED),
                      xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
  }

  xkb::Context context_{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
  xkb::Keymap keymap_;
  xkb::State state_;
  XkbKeyboard client_;
  bool keymap_sent_ = false;
  std::set<std::uint32_t> held_;
};

// The modifier keys held for a case, and the locks turned on first.
std::vector<std::uint32_t> held_keys(unsigned modifiers) {
  using namespace key_cases;
  std::vector<std::uint32_t> held;
  if (modifiers & kShift) held.push_back(KEY_LEFTSHIFT);
  if (modifiers & kCtrl) held.push_back(KEY_LEFTCTRL);
  if (modifiers & kLeftAlt) held.push_back(KEY_LEFTALT);
  if (modifiers & kAltGr) held.push_back(KEY_RIGHTALT);
  if (modifiers & kMeta) held.push_back(KEY_LEFTMETA);
  return held;
}

// The console's keyboard: a keymap compiled from the layout's names as the console's
// settings give them, the kernel's key events (value 1 press, 0 release, 2 its repeat).
class Console {
 public:
  explicit Console(std::string_view layout, bool num_lock = false)
      : ready_(client_.set_keymap(KeymapNames{"pc105", std::string(layout), "", ""}, num_lock)) {}
  bool ready() const { return ready_; }
  std::vector<Key> key(std::uint32_t code, bool pressed) {
    return client_.evdev_key(code, pressed ? 1 : 0);
  }
  std::vector<Key> tap(std::uint32_t code) {
    std::vector<Key> keys = key(code, true);
    key(code, false);
    return keys;
  }
  // The kernel repeats the key held last.
  std::vector<Key> repeat() {
    const std::optional<std::uint32_t> held = client_.repeating();
    return held ? client_.evdev_key(*held, 2) : std::vector<Key>{};
  }
  // Another console had the keyboard: what was held was let go there.
  void leave() { client_.all_released(); }
  XkbKeyboard& client() { return client_; }

 private:
  XkbKeyboard client_;
  bool ready_;
};

template <typename Keyboard>
void run_the_table_of_key_cases() {
  int checked = 0;
  for (const key_cases::KeyCase& c : key_cases::all()) {
    if ((c.hosts & key_cases::kWayland) == 0) continue;
    SCOPED_TRACE(std::string(c.what) + " (" + std::string(c.layout) + ")");
    Keyboard keyboard(c.layout);
    ASSERT_TRUE(keyboard.ready()) << "no keymap for layout " << c.layout;
    if (c.modifiers & key_cases::kNumLock) keyboard.tap(KEY_NUMLOCK);
    if (c.modifiers & key_cases::kCapsLock) keyboard.tap(KEY_CAPSLOCK);
    const std::uint32_t code = evdev_code(c.code);
    const std::vector<std::uint32_t> held = held_keys(c.modifiers);
    // A modifier key pressed alone is the case's key itself.
    for (const std::uint32_t modifier : held) {
      if (modifier != code) {
        EXPECT_EQ(keyboard.key(modifier, true), std::vector<Key>{});
      }
    }
    EXPECT_EQ(keyboard.key(code, true), c.expected);
    ++checked;
  }
  EXPECT_GT(checked, 70);
}

// A sequence of typing as the keyboard's events come: key events (with the modifiers they
// change, from a compositor), the held key's repeat, and the keyboard gone elsewhere.
template <typename Keyboard>
void run_the_sequences_of_typing() {
  using key_cases::Step;
  for (const key_cases::KeySequence& sequence : key_cases::sequences()) {
    SCOPED_TRACE(std::string(sequence.what) + " (" + std::string(sequence.layout) + ")");
    Keyboard keyboard(sequence.layout);
    ASSERT_TRUE(keyboard.ready()) << "no keymap for layout " << sequence.layout;
    std::vector<Key> got;
    for (const Step& s : sequence.steps) {
      std::vector<Key> keys;
      switch (s.kind) {
        case Step::press:
        case Step::release: keys = keyboard.key(evdev_code(s.code), s.kind == Step::press); break;
        case Step::repeat: keys = keyboard.repeat(); break;
        case Step::focus_lost: keyboard.leave(); break;
      }
      got.insert(got.end(), keys.begin(), keys.end());
    }
    EXPECT_EQ(got, sequence.expected);
  }
}

TEST(XkbKeyboard, RunsTheTableOfKeyCases) { run_the_table_of_key_cases<Compositor>(); }
TEST(XkbKeyboard, RunsTheSequencesOfTyping) { run_the_sequences_of_typing<Compositor>(); }
TEST(ConsoleKeyboard, RunsTheTableOfKeyCases) { run_the_table_of_key_cases<Console>(); }
TEST(ConsoleKeyboard, RunsTheSequencesOfTyping) { run_the_sequences_of_typing<Console>(); }

// Ctrl+Alt+F<n> switches consoles, as the console's own keyboard does; F<n> alone, or
// with only one of them, is a key for the program. After a switch the keys held then are
// let go: the next key is plain.
TEST(ConsoleKeyboard, CtrlAltFunctionKeysSwitchConsoles) {
  using key_cases::ch;
  Console console("us");
  ASSERT_TRUE(console.ready());
  EXPECT_EQ(console.client().switches_to_console(KEY_F2), std::nullopt);
  console.key(KEY_LEFTCTRL, true);
  EXPECT_EQ(console.client().switches_to_console(KEY_F2), std::nullopt);
  console.key(KEY_LEFTALT, true);
  EXPECT_EQ(console.client().switches_to_console(KEY_F2), std::optional<int>(2));
  EXPECT_EQ(console.client().switches_to_console(KEY_F12), std::optional<int>(12));
  EXPECT_EQ(console.client().switches_to_console(KEY_A), std::nullopt);
  console.leave();
  EXPECT_EQ(console.client().switches_to_console(KEY_F2), std::nullopt);
  EXPECT_EQ(console.tap(KEY_A), std::vector<Key>{ch('a')});
}

// Num Lock starts as the console had it: on, the German keypad's decimal key is the
// decimal point; off, it is Delete; and the key toggles it as ever. The lights the
// keyboard is to show follow the locks.
TEST(ConsoleKeyboard, NumLockStartsAsTheConsoleHadIt) {
  using key_cases::ch;
  using Lights = XkbKeyboard::Lights;
  Console locked("de", true);
  ASSERT_TRUE(locked.ready());
  EXPECT_EQ(locked.client().lights(), (Lights{true, false, false}));
  EXPECT_EQ(locked.tap(KEY_KPDOT), std::vector<Key>{ch('.')});
  locked.tap(KEY_NUMLOCK);
  EXPECT_EQ(locked.client().lights(), (Lights{false, false, false}));
  EXPECT_NE(locked.tap(KEY_KPDOT), std::vector<Key>{ch('.')});
  locked.tap(KEY_CAPSLOCK);
  EXPECT_EQ(locked.client().lights(), (Lights{false, true, false}));
  Console unlocked("de", false);
  ASSERT_TRUE(unlocked.ready());
  EXPECT_NE(unlocked.tap(KEY_KPDOT), std::vector<Key>{ch('.')});
}

// Names that do not compile are refused, and their keyboard gives nothing.
TEST(ConsoleKeyboard, ALayoutThatDoesNotCompileGivesNoKeys) {
  XkbKeyboard keyboard;
  EXPECT_FALSE(keyboard.set_keymap(KeymapNames{"", "no-such-layout", "", ""}, false));
  EXPECT_EQ(keyboard.evdev_key(KEY_A, 1), std::vector<Key>{});
}

// Keys no table row covers: xkb's names for keys that mean nothing here.
TEST(XkbKeyboard, KeysWithoutAMeaningGiveNothing) {
  Compositor compositor("us");
  ASSERT_TRUE(compositor.ready());
  for (const std::uint32_t code : {KEY_SCROLLLOCK, KEY_SYSRQ, KEY_F13, KEY_PAUSE, KEY_MUTE}) {
    EXPECT_EQ(compositor.tap(code), std::vector<Key>{}) << "evdev code " << code;
  }
}

// Ctrl and Alt count only while held: released, the next key is plain again; and
// a Right Alt that is no AltGr (US) makes no combination, the left one does.
TEST(XkbKeyboard, ModifiersCountWhileHeld) {
  using key_cases::ch;
  Compositor compositor("us");
  ASSERT_TRUE(compositor.ready());
  compositor.key(KEY_LEFTCTRL, true);
  EXPECT_EQ(compositor.tap(KEY_A), std::vector<Key>{ch(1)});
  compositor.key(KEY_LEFTCTRL, false);
  EXPECT_EQ(compositor.tap(KEY_A), std::vector<Key>{ch('a')});

  compositor.key(KEY_RIGHTALT, true);
  EXPECT_EQ(compositor.tap(KEY_Q), std::vector<Key>{ch('q')});
  compositor.key(KEY_LEFTALT, true);
  EXPECT_EQ(compositor.tap(KEY_Q), std::vector<Key>{alt_key('q')});
  compositor.key(KEY_LEFTALT, false);
  compositor.key(KEY_RIGHTALT, false);
  EXPECT_EQ(compositor.tap(KEY_Q), std::vector<Key>{ch('q')});
}

// Held keys repeat as pressed again (a character, or Backspace); modifiers, and keys
// once released or once the window lost the keyboard, do not.
TEST(XkbKeyboard, RepeatIsTheHeldKeyAgain) {
  using key_cases::ch;
  Compositor compositor("us");
  ASSERT_TRUE(compositor.ready());
  XkbKeyboard& keyboard = compositor.client();

  EXPECT_EQ(compositor.key(KEY_7, true), std::vector<Key>{ch('7')});
  EXPECT_EQ(keyboard.repeating(), std::optional<std::uint32_t>(KEY_7));
  EXPECT_EQ(keyboard.repeat(), std::vector<Key>{ch('7')});
  compositor.key(KEY_BACKSPACE, true);  // the later key takes over the repeat
  EXPECT_EQ(keyboard.repeat(), std::vector<Key>{ch(kBackspace)});
  compositor.key(KEY_BACKSPACE, false);
  EXPECT_EQ(keyboard.repeating(), std::nullopt);
  EXPECT_EQ(keyboard.repeat(), std::vector<Key>{});

  compositor.key(KEY_LEFTSHIFT, true);
  EXPECT_EQ(keyboard.repeating(), std::nullopt) << "a modifier does not repeat";
  compositor.key(KEY_W, true);
  EXPECT_EQ(keyboard.repeat(), std::vector<Key>{ch('W')});
  keyboard.focus_lost();
  EXPECT_EQ(keyboard.repeat(), std::vector<Key>{});
}

// The keypad's decimal key held on a German layout: a point every time, never the
// comma the layout types.
TEST(XkbKeyboard, TheKeypadDecimalKeyRepeatsAsAPoint) {
  using key_cases::ch;
  Compositor compositor("de");
  ASSERT_TRUE(compositor.ready());
  compositor.tap(KEY_NUMLOCK);
  EXPECT_EQ(compositor.key(KEY_KPDOT, true), std::vector<Key>{ch('.')});
  EXPECT_EQ(compositor.client().repeat(), std::vector<Key>{ch('.')});
  EXPECT_EQ(compositor.client().repeat(), std::vector<Key>{ch('.')});
}

TEST(XkbKeyboard, AKeymapThatDoesNotCompileGivesNoKeys) {
  XkbKeyboard keyboard;
  EXPECT_FALSE(keyboard.set_keymap("xkb_keymap { this is no keymap"));
  EXPECT_EQ(keyboard.key(KEY_A, true), std::vector<Key>{});
  EXPECT_EQ(keyboard.repeating(), std::nullopt);
}

}  // namespace
}  // namespace screen::wayland
