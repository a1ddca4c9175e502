#include "web/page_keyboard.hpp"

#include <array>
#include <utility>

namespace screen {

namespace {

constexpr std::array<std::pair<std::string_view, KeyName>, 29> kNamedKeys = {{
    {"Enter", KeyName::enter},    {"Backspace", KeyName::backspace},
    {"Tab", KeyName::tab},        {"Escape", KeyName::escape},
    {"ArrowUp", KeyName::up},     {"ArrowDown", KeyName::down},
    {"ArrowLeft", KeyName::left}, {"ArrowRight", KeyName::right},
    {"Home", KeyName::home},      {"End", KeyName::end},
    {"PageUp", KeyName::page_up}, {"PageDown", KeyName::page_down},
    {"Insert", KeyName::insert},  {"Delete", KeyName::del},
    {"F1", KeyName::f1},          {"F2", KeyName::f2},
    {"F3", KeyName::f3},          {"F4", KeyName::f4},
    {"F5", KeyName::f5},          {"F6", KeyName::f6},
    {"F7", KeyName::f7},          {"F8", KeyName::f8},
    {"F9", KeyName::f9},          {"F10", KeyName::f10},
    {"F11", KeyName::f11},        {"F12", KeyName::f12},
    {"Shift", KeyName::modifier}, {"Control", KeyName::modifier},
    {"Alt", KeyName::modifier},
}};

KeyName named_key(const PageKeyDown& event) {
  // The keypad's decimal key, with Num Lock on, whatever the layout puts on it.
  if (event.code == "NumpadDecimal" && event.key != "Delete") return KeyName::keypad_decimal;
  for (const auto& [name, value] : kNamedKeys) {
    if (name == event.key) return value;
  }
  return KeyName::other;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The letter ('a'..'z') or digit a combination is made with: from `key` when it is
// one, so the user's layout decides as on the desktop; else from the physical key,
// for layouts whose letters are not Latin ("KeyQ", "Digit1").
char base_of(const PageKeyDown& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if (is_key_letter(c) || is_key_digit(c)) return c;
    if (is_upper(c)) return static_cast<char>(c - 'A' + 'a');
  }
  constexpr std::string_view kLetter = "Key", kDigit = "Digit";
  const std::string_view code = event.code;
  if (code.size() == kLetter.size() + 1 && code.starts_with(kLetter) && is_upper(code.back())) {
    return static_cast<char>(code.back() - 'A' + 'a');
  }
  if (code.size() == kDigit.size() + 1 && code.starts_with(kDigit) && is_key_digit(code.back())) {
    return code.back();
  }
  return '\0';
}

}  // namespace

bool browser_keeps(const PageKeyDown& event, bool left_alt_held) {
  for (const std::string_view key : {"F3", "F5", "F6", "F11", "F12"}) {
    if (event.key == key) return true;
  }
  const char base = base_of(event);
  if (event.alt && left_alt_held && !event.ctrl) {
    return event.key == "ArrowLeft" || event.key == "ArrowRight" || base == 'd';
  }
  if (event.ctrl && !event.alt) {
    constexpr std::string_view kWithCtrl = "rlfps", kWithCtrlShift = "ijc";
    return (base != '\0' && kWithCtrl.find(base) != std::string_view::npos) ||
           (event.shift && base != '\0' && kWithCtrlShift.find(base) != std::string_view::npos);
  }
  return false;
}

KeyStroke page_key_press(const PageKeyDown& event, bool left_alt_held) {
  const bool altgr = event.alt && !left_alt_held;
  return {.name = named_key(event),
          .base = base_of(event),
          .ctrl = event.ctrl && !altgr,
          .alt = event.alt && left_alt_held,
          .system = event.meta};
}

std::vector<Key> PageKeyboard::key_down(const PageKeyDown& event) {
  if (event.code == "AltLeft") left_alt_held_ = true;
  if (browser_keeps(event, left_alt_held_)) return {};
  if (const std::optional<Key> key = keys_.key_down(page_key_press(event, left_alt_held_))) {
    return {*key};
  }
  // A printable `key` is the character the press types; a name ("Dead", "Shift") is not.
  return event.key.size() == 1 ? keys_.text_input(event.key) : std::vector<Key>{};
}

void PageKeyboard::key_up(std::string_view code) {
  if (code == "AltLeft") left_alt_held_ = false;
}

void PageKeyboard::focus_lost() {
  left_alt_held_ = false;
  keys_.focus_lost();
}

}  // namespace screen
