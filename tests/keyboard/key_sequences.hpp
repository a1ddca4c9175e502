#pragma once
// The rules of typing that take more than one press, once for every host: each sequence
// says what the user did, step by step, and the keys the program must get. Every host's
// translator test runs them all through its own adapter, which reports the steps as that
// host's system would: the modifiers held follow from the modifier keys pressed and
// released, a repeat is the held key again, as the system's auto-repeat sends it (or, on
// Wayland, the window's own repeat timer), and a lost keyboard focus lets every key go.
#include <string_view>
#include <vector>

#include "key_cases.hpp"

namespace key_cases {

struct Step {
  enum Kind { press, release, repeat, focus_lost };
  Kind kind;
  // The physical key (press, release), named as a page's KeyboardEvent.code names it.
  std::string_view code;
  // What the layout makes of the press (KeyboardEvent.key), and the characters the system
  // types for it (text input; empty for none).
  std::string_view key;
  std::string_view text;
};

inline Step press(std::string_view code, std::string_view key, std::string_view text = "") {
  return {Step::press, code, key, text};
}
inline Step release(std::string_view code) { return {Step::release, code, {}, {}}; }
// The key pressed last and still held, again.
inline Step repeat() { return {Step::repeat, {}, {}, {}}; }
// The window loses the keyboard (Alt+Tab away, say): keys let go meanwhile are let go
// elsewhere.
inline Step focus_lost() { return {Step::focus_lost, {}, {}, {}}; }

// A modifier key's press and release, as KeyboardEvent names them.
inline std::vector<Step> tap(std::string_view code, std::string_view key) {
  return {press(code, key), release(code)};
}

struct KeySequence {
  const char* what;
  std::string_view layout;
  std::vector<Step> steps;
  std::vector<Key> expected;  // the keys queued for the program, in order
};

inline const std::vector<KeySequence>& sequences() {
  using screen::kBackspace;
  static const std::vector<KeySequence> all = {
      {"a character comes from its text, once",
       "us",
       {press("KeyW", "w", "w"), release("KeyW"), press("ShiftLeft", "Shift"),
        press("KeyQ", "Q", "Q"), release("KeyQ"), release("ShiftLeft")},
       {ch('w'), ch('Q')}},
      {"auto-repeat counts as presses",
       "us",
       {press("Digit7", "7", "7"), repeat(), release("Digit7"), press("Backspace", "Backspace"),
        repeat(), release("Backspace")},
       {ch('7'), ch('7'), ch(kBackspace), ch(kBackspace)}},
      {"the text of an Alt combination is dropped",
       "us",
       {press("AltLeft", "Alt"), press("KeyX", "x", "x"), release("KeyX"), release("AltLeft"),
        press("KeyY", "y", "y")},
       {ext(45), ch('y')}},
      {"the text of a Ctrl combination is dropped",
       "us",
       {press("ControlLeft", "Control"), press("KeyC", "c", "c"), release("KeyC"),
        release("ControlLeft"), press("KeyD", "d", "d")},
       {ch(3), ch('d')}},
      {"only the text right after a combination is dropped",
       "us",
       {press("ControlLeft", "Control"), press("KeyA", "a"), release("KeyA"),
        release("ControlLeft"), press("KeyB", "b", "b")},
       {ch(1), ch('b')}},
      {"Ctrl+digit that typed no text drops nothing later",
       "us",
       {press("ControlLeft", "Control"), press("Digit5", "5"), release("Digit5"),
        release("ControlLeft"), press("Digit5", "5", "5")},
       {ch('5')}},
      {"the keypad's decimal key held down types points",
       "de",
       {press("NumLock", "NumLock"), release("NumLock"), press("NumpadDecimal", ",", ","),
        repeat()},
       {ch('.'), ch('.')}},
      {"modifiers alone queue nothing and drop nothing",
       "us",
       {press("ShiftLeft", "Shift"), release("ShiftLeft"), press("ControlLeft", "Control"),
        release("ControlLeft"), press("AltLeft", "Alt"), release("AltLeft"),
        press("KeyE", "e", "e")},
       {ch('e')}},
      {"Ctrl counts only while held",
       "us",
       {press("ControlLeft", "Control"), press("KeyA", "a"), release("KeyA"),
        release("ControlLeft"), press("KeyA", "a", "a")},
       {ch(1), ch('a')}},
      {"the left Alt makes a combination, a right one that is no AltGr does not",
       "us",
       {press("AltRight", "Alt"), press("KeyQ", "q", "q"), release("KeyQ"), press("AltLeft", "Alt"),
        press("KeyQ", "q", "q"), repeat(), release("KeyQ"), release("AltLeft"), release("AltRight"),
        press("KeyQ", "q", "q")},
       {ch('q'), ext(16), ext(16), ch('q')}},
      {"the left Alt counts until it is let go, whenever the right one is",
       "us",
       {press("AltLeft", "Alt"), press("AltRight", "Alt"), release("AltRight"),
        press("KeyQ", "q", "q"), release("KeyQ"), release("AltLeft"), press("KeyQ", "q", "q")},
       {ext(16), ch('q')}},
      {"Alt held as the window lost the keyboard counts no more",
       "us",
       {press("AltLeft", "Alt"), focus_lost(), press("KeyQ", "q", "q")},
       {ch('q')}},
      {"a key held as the window lost the keyboard repeats no more",
       "us",
       {press("Digit7", "7", "7"), repeat(), focus_lost(), repeat()},
       {ch('7'), ch('7')}},
      {"a key let go repeats no more",
       "us",
       {press("Digit7", "7", "7"), release("Digit7"), repeat()},
       {ch('7')}},
  };
  return all;
}

}  // namespace key_cases
