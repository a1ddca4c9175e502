#pragma once
// The keys the program gets, and what a key press means, once for every host.
//
// A host reports each key-down (or its repeat) as a KeyStroke, host-neutral, and the
// characters the same press typed as text; a KeyTranslator turns both into keys of the
// key queue, one key per press. Characters come from the text, where the system has
// already applied Shift, Caps Lock and the layout; keys without a character come from
// the key-down; never both.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

// One key press as the program sees it: a character, or a zero byte followed by
// the PC keyboard's extended code for keys without a character.
struct Key {
  std::array<char, 2> bytes{};
  std::uint8_t size = 0;

  static constexpr Key character(char c) { return Key{{c, 0}, 1}; }
  static constexpr Key extended(std::uint8_t code) {
    return Key{{'\0', static_cast<char>(code)}, 2};
  }
  std::string text() const { return std::string(bytes.data(), size); }
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr char kEnter = 13;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEscape = 27;

// Extended codes of the PC keyboard for keys without a character.
namespace key_code {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
                              kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83,
                              kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
// What Alt combinations report, by letter and by digit: the keys' PC scan codes.
inline constexpr std::array<std::uint8_t, 26> kAltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,   // a .. m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};  // n .. z
inline constexpr std::array<std::uint8_t, 10> kAltDigits = {129, 120, 121, 122, 123,
                                                            124, 125, 126, 127, 128};  // 0 .. 9
}  // namespace key_code

constexpr bool is_key_letter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_key_digit(char c) { return c >= '0' && c <= '9'; }

// Ctrl+a .. Ctrl+z: the control characters 1 to 26.
constexpr Key control_key(char letter) {
  return Key::character(static_cast<char>(letter - 'a' + 1));
}
// Alt+a .. Alt+z and Alt+0 .. Alt+9.
constexpr Key alt_key(char letter_or_digit) {
  return Key::extended(
      is_key_digit(letter_or_digit)
          ? key_code::kAltDigits[static_cast<std::size_t>(letter_or_digit - '0')]
          : key_code::kAltLetters[static_cast<std::size_t>(letter_or_digit - 'a')]);
}
// F1 .. F12.
constexpr Key function_key(int n) {
  if (n == 11) return Key::extended(key_code::kF11);
  if (n == 12) return Key::extended(key_code::kF12);
  return Key::extended(static_cast<std::uint8_t>(key_code::kF1 + n - 1));
}

// The keys a host names itself, whatever the layout.
enum class KeyName : std::uint8_t {
  other,     // a key that types, or one with no meaning here
  modifier,  // Shift, Ctrl, Alt, AltGr, Meta, the locks: no key by themselves
  enter,
  backspace,
  tab,
  escape,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  keypad_decimal,  // the keypad's decimal key with Num Lock on; without, it is `del`
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

// F1 + n - 1 for n in 1..12.
constexpr KeyName function_key_name(int n) {
  return static_cast<KeyName>(static_cast<int>(KeyName::f1) + n - 1);
}

// One key-down (or its repeat) as a host reports it.
struct KeyStroke {
  KeyName name = KeyName::other;
  // 'a'..'z' or '0'..'9': the letter or digit the key stands for under the layout, or
  // that of the physical key where the layout's is not Latin (Cyrillic, Greek); 0 when
  // the key has neither.
  char base = 0;
  bool ctrl = false;    // a Ctrl key held, not as part of AltGr
  bool alt = false;     // the Alt that makes combinations (the left one), not AltGr
  bool system = false;  // Meta, Super or Command held: the system's shortcut, no key
};

// The key a press stands for by itself; nothing for the characters it types, for
// modifier keys alone and for the system's shortcuts.
std::optional<Key> key_for_press(const KeyStroke& press);

// The keys of typed text: each ASCII character from space to '~'; anything else
// (non-ASCII letters, control characters) is dropped.
std::vector<Key> keys_for_text(std::string_view utf8);

// One keyboard's presses and their text, in the order the host receives them.
class KeyTranslator {
 public:
  std::optional<Key> key_down(const KeyStroke& press);
  // The text typed by the press most recently down: dropped when that press was a
  // combination (Alt+X types "x", Ctrl+1 types "1" on many systems) or already gave
  // its key (the keypad's decimal key types "," on some layouts).
  std::vector<Key> text_input(std::string_view utf8);
  // The keyboard went elsewhere: the next text belongs to no press of ours.
  void focus_lost() { drop_text_ = false; }

 private:
  bool drop_text_ = false;
};

}  // namespace screen
