#include "web/web_keys.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace screen {

namespace {

constexpr std::array<std::pair<std::string_view, Key>, 26> kNamedKeys = {{
    {"Enter", Key::character(kEnter)},
    {"Backspace", Key::character(kBackspace)},
    {"Tab", Key::character(kTab)},
    {"Escape", Key::character(kEscape)},
    {"ArrowUp", Key::extended(key_code::kUp)},
    {"ArrowDown", Key::extended(key_code::kDown)},
    {"ArrowLeft", Key::extended(key_code::kLeft)},
    {"ArrowRight", Key::extended(key_code::kRight)},
    {"Home", Key::extended(key_code::kHome)},
    {"End", Key::extended(key_code::kEnd)},
    {"PageUp", Key::extended(key_code::kPageUp)},
    {"PageDown", Key::extended(key_code::kPageDown)},
    {"Insert", Key::extended(key_code::kInsert)},
    {"Delete", Key::extended(key_code::kDelete)},
    {"F1", Key::extended(key_code::kF1)},
    {"F2", Key::extended(key_code::kF1 + 1)},
    {"F3", Key::extended(key_code::kF1 + 2)},
    {"F4", Key::extended(key_code::kF1 + 3)},
    {"F5", Key::extended(key_code::kF1 + 4)},
    {"F6", Key::extended(key_code::kF1 + 5)},
    {"F7", Key::extended(key_code::kF1 + 6)},
    {"F8", Key::extended(key_code::kF1 + 7)},
    {"F9", Key::extended(key_code::kF1 + 8)},
    {"F10", Key::extended(key_code::kF10)},
    {"F11", Key::extended(key_code::kF11)},
    {"F12", Key::extended(key_code::kF12)},
}};

std::optional<Key> named_key(std::string_view key) {
  for (const auto& [name, value] : kNamedKeys) {
    if (name == key) return value;
  }
  return std::nullopt;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The letter ('a'..'z') or digit a combination is made with: from `key` when it is
// one, so the user's layout decides as on the desktop; else from the physical key,
// for layouts whose letters are not Latin ("KeyQ", "Digit1").
std::optional<char> combination_char(const PageKeyDown& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if (is_lower(c) || is_digit(c)) return c;
    if (is_upper(c)) return static_cast<char>(c - 'A' + 'a');
  }
  constexpr std::string_view kLetter = "Key", kDigit = "Digit";
  const std::string_view code = event.code;
  if (code.size() == kLetter.size() + 1 && code.starts_with(kLetter) && is_upper(code.back())) {
    return static_cast<char>(code.back() - 'A' + 'a');
  }
  if (code.size() == kDigit.size() + 1 && code.starts_with(kDigit) && is_digit(code.back())) {
    return code.back();
  }
  return std::nullopt;
}

}  // namespace

std::optional<Key> key_for_page_key_down(const PageKeyDown& event, bool left_alt_held) {
  if (const std::optional<Key> key = named_key(event.key)) return key;
  if (event.meta) return std::nullopt;  // the system's and the browser's shortcuts
  const std::optional<char> combined = combination_char(event);
  if (event.alt && left_alt_held && combined) {
    if (is_lower(*combined))
      return Key::extended(key_code::kAltLetters[static_cast<std::size_t>(*combined - 'a')]);
    return Key::extended(key_code::kAltDigits[static_cast<std::size_t>(*combined - '0')]);
  }
  // Ctrl with Alt but not the left Alt is how some systems report AltGr: a character.
  if (event.ctrl && !event.alt) {
    if (combined && is_lower(*combined))
      return Key::character(static_cast<char>(*combined - 'a' + 1));
    return std::nullopt;
  }
  // A character as typed: printable ASCII only, as the desktop takes it.
  if (event.key.size() == 1 && event.key[0] >= ' ' && event.key[0] <= '~') {
    return Key::character(event.key[0]);
  }
  return std::nullopt;
}

std::optional<Key> PageKeyboard::key_down(const PageKeyDown& event) {
  if (event.code == "AltLeft") left_alt_held_ = true;
  return key_for_page_key_down(event, left_alt_held_);
}

void PageKeyboard::key_up(std::string_view code) {
  if (code == "AltLeft") left_alt_held_ = false;
}

}  // namespace screen
