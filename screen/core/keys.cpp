#include "keys.hpp"

namespace screen {

namespace {

std::optional<Key> named_key(KeyName name) {
  switch (name) {
    case KeyName::other:
    case KeyName::modifier: return std::nullopt;
    case KeyName::enter: return Key::character(kEnter);
    case KeyName::backspace: return Key::character(kBackspace);
    case KeyName::tab: return Key::character(kTab);
    case KeyName::escape: return Key::character(kEscape);
    case KeyName::up: return Key::extended(key_code::kUp);
    case KeyName::down: return Key::extended(key_code::kDown);
    case KeyName::left: return Key::extended(key_code::kLeft);
    case KeyName::right: return Key::extended(key_code::kRight);
    case KeyName::home: return Key::extended(key_code::kHome);
    case KeyName::end: return Key::extended(key_code::kEnd);
    case KeyName::page_up: return Key::extended(key_code::kPageUp);
    case KeyName::page_down: return Key::extended(key_code::kPageDown);
    case KeyName::insert: return Key::extended(key_code::kInsert);
    case KeyName::del: return Key::extended(key_code::kDelete);
    // Whoever types a number on the keypad means its decimal point, whatever the
    // layout puts on that key (a German one types ",", which no number takes).
    case KeyName::keypad_decimal: return Key::character('.');
    default: break;
  }
  return function_key(static_cast<int>(name) - static_cast<int>(KeyName::f1) + 1);
}

}  // namespace

std::optional<Key> key_for_press(const KeyStroke& press) {
  if (const std::optional<Key> key = named_key(press.name)) return key;
  if (press.system) return std::nullopt;
  if (press.alt && (is_key_letter(press.base) || is_key_digit(press.base))) {
    return alt_key(press.base);
  }
  if (press.ctrl && is_key_letter(press.base)) return control_key(press.base);
  return std::nullopt;
}

std::vector<Key> keys_for_text(std::string_view utf8) {
  std::vector<Key> keys;
  // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a byte test drops
  // whole non-ASCII characters.
  for (const char c : utf8) {
    if (c >= ' ' && c <= '~') keys.push_back(Key::character(c));
  }
  return keys;
}

std::optional<Key> KeyTranslator::key_down(const KeyStroke& press) {
  std::optional<Key> key = key_for_press(press);
  // A press that gave its key types nothing more, and neither does a Ctrl or system
  // combination: Ctrl+1 types no "1", whatever the system makes of it. Alt with a key
  // of no meaning of its own (Alt+;) still types its character.
  drop_text_ = press.name != KeyName::modifier && (key.has_value() || press.ctrl || press.system);
  return key;
}

std::vector<Key> KeyTranslator::text_input(std::string_view utf8) {
  if (drop_text_) {
    drop_text_ = false;
    return {};
  }
  return keys_for_text(utf8);
}

}  // namespace screen
