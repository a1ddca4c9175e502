#include "xkb_keyboard.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

namespace {

// Evdev codes are offset by 8 in xkb.
constexpr xkb_keycode_t kEvdevOffset = 8;

std::optional<KeyName> named_key(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
    case XKB_KEY_ISO_Enter: return KeyName::enter;
    case XKB_KEY_BackSpace: return KeyName::backspace;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab: return KeyName::tab;
    case XKB_KEY_Escape: return KeyName::escape;
    // Without Num Lock the keypad's keys are these as well.
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return KeyName::up;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return KeyName::down;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return KeyName::left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return KeyName::right;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return KeyName::home;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return KeyName::end;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return KeyName::page_up;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return KeyName::page_down;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return KeyName::insert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return KeyName::del;
    // The keypad's decimal key with Num Lock: "." on some layouts, "," (the separator)
    // on others; the translator makes it the decimal point everywhere.
    case XKB_KEY_KP_Decimal:
    case XKB_KEY_KP_Separator: return KeyName::keypad_decimal;
    default: break;
  }
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) {
    return static_cast<KeyName>(static_cast<int>(KeyName::f1) + static_cast<int>(sym - XKB_KEY_F1));
  }
  // Shift, Ctrl, Alt, Meta, Super, Hyper; the ISO level and group shifts and locks
  // (AltGr is ISO_Level3_Shift); Mode_switch; Caps Lock and Num Lock.
  if ((sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
      (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) || sym == XKB_KEY_Mode_switch ||
      sym == XKB_KEY_Num_Lock) {
    return KeyName::modifier;
  }
  return std::nullopt;
}

// The letter or digit a keysym is, lower case; 0 for any other.
char latin_letter_or_digit(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return static_cast<char>('a' + (sym - XKB_KEY_a));
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return static_cast<char>('a' + (sym - XKB_KEY_A));
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return static_cast<char>('0' + (sym - XKB_KEY_0));
  return 0;
}

// A letter of a script that is not Latin: the key's letter on a Latin layout then names it.
bool non_latin_letter(xkb_keysym_t sym) {
  const std::uint32_t c = xkb_keysym_to_utf32(sym);
  const bool greek = c >= 0x0370 && c <= 0x03FF;
  const bool cyrillic = c >= 0x0400 && c <= 0x052F;
  return greek || cyrillic;
}

// The letters and digits of the physical keys, by evdev code, as printed on a
// US keyboard (the PC's scan codes are those of the same positions).
char physical_letter_or_digit(xkb_keycode_t key) {
  constexpr std::string_view kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::array<xkb_keycode_t, 4> kFirstCode = {2, 16, 30, 44};  // KEY_1, KEY_Q, ...
  const xkb_keycode_t code = key - kEvdevOffset;
  for (std::size_t row = 0; row < kFirstCode.size(); ++row) {
    if (code >= kFirstCode[row] && code - kFirstCode[row] < kRows[row].size()) {
      return kRows[row][code - kFirstCode[row]];
    }
  }
  return 0;
}

xkb_keysym_t sym_at_level(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t layout,
                          xkb_level_index_t level) {
  const xkb_keysym_t* syms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
  return count == 1 ? syms[0] : XKB_KEY_NoSymbol;
}

// What the key stands for under the layout, whatever modifiers are held: its unshifted
// letter or digit, else a digit on its shifted level (the French number row), else,
// for a Greek or Cyrillic letter, the physical key's letter.
char base_of(xkb_state* state, xkb_keycode_t key) {
  xkb_keymap* keymap = xkb_state_get_keymap(state);
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state, key);
  if (layout == XKB_LAYOUT_INVALID) return 0;
  const xkb_keysym_t plain = sym_at_level(keymap, key, layout, 0);
  if (const char c = latin_letter_or_digit(plain); c != 0) return c;
  const xkb_keysym_t shifted = sym_at_level(keymap, key, layout, 1);
  if (shifted >= XKB_KEY_0 && shifted <= XKB_KEY_9) return latin_letter_or_digit(shifted);
  if (non_latin_letter(plain)) return physical_letter_or_digit(key);
  return 0;
}

bool active(xkb_state* state, const char* modifier) {
  return xkb_state_mod_name_is_active(state, modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// The press of `key` under `state`'s layout and modifiers. `alt_is_right_alt`: the only
// Alt key down is the right one.
KeyStroke key_stroke(xkb_state* state, xkb_keycode_t key, bool alt_is_right_alt) {
  KeyStroke press;
  press.name = named_key(xkb_state_key_get_one_sym(state, key)).value_or(KeyName::other);
  press.base = base_of(state, key);
  // AltGr is a level of its own in xkb (ISO_Level3_Shift), never Ctrl or Alt.
  press.ctrl = active(state, XKB_MOD_NAME_CTRL);
  press.alt = active(state, XKB_MOD_NAME_ALT) && !alt_is_right_alt;
  press.system = active(state, XKB_MOD_NAME_LOGO);
  return press;
}

// The text the same press types as the layout gives it, UTF-8 (with Ctrl held, xkb
// turns letters into control characters; the translator drops those).
std::string key_text(xkb_state* state, xkb_keycode_t key) {
  std::array<char, 64> text{};
  const int size = xkb_state_key_get_utf8(state, key, text.data(), text.size());
  if (size <= 0) return {};
  return std::string(text.data(), std::min(static_cast<std::size_t>(size), text.size() - 1));
}

constexpr std::uint32_t kLeftAltCode = 56, kRightAltCode = 100;  // KEY_LEFTALT, KEY_RIGHTALT

}  // namespace

XkbKeyboard::XkbKeyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

bool XkbKeyboard::adopt_keymap(xkb_keymap* compiled, bool own_state) {
  own_state_ = own_state;
  own_held_.clear();
  repeating_.reset();
  state_.reset();
  keymap_.reset(compiled);
  if (keymap_) state_.reset(xkb_state_new(keymap_.get()));
  return state_ != nullptr;
}

bool XkbKeyboard::set_keymap(std::string_view text) {
  // The compositor's text may end in a NUL that xkb must not read as part of it.
  const std::string_view keymap = text.substr(0, strnlen(text.data(), text.size()));
  xkb_keymap* compiled = nullptr;
  if (context_) {
    compiled = xkb_keymap_new_from_buffer(context_.get(), keymap.data(), keymap.size(),
                                          XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  return adopt_keymap(compiled, false);
}

bool XkbKeyboard::set_keymap(const KeymapNames& names, bool num_lock) {
  const auto name = [](const std::string& n) { return n.empty() ? nullptr : n.c_str(); };
  const xkb_rule_names rules = {.rules = nullptr,
                                .model = name(names.model),
                                .layout = name(names.layout),
                                .variant = name(names.variant),
                                .options = name(names.options)};
  xkb_keymap* compiled = nullptr;
  if (context_) {
    compiled = xkb_keymap_new_from_names(context_.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  if (!adopt_keymap(compiled, true)) return false;
  const xkb_mod_index_t num = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_NUM);
  if (num_lock && num != XKB_MOD_INVALID) {
    xkb_state_update_mask(state_.get(), 0, 0, xkb_mod_mask_t{1} << num, 0, 0, 0);
  }
  return true;
}

std::vector<Key> XkbKeyboard::evdev_key(std::uint32_t evdev_code, int value) {
  if (value == 2) return repeating_ == evdev_code ? repeat() : std::vector<Key>{};
  const bool pressed = value == 1;
  // The press reads the modifiers as they were before it, as a compositor sends them.
  std::vector<Key> keys = key(evdev_code, pressed);
  if (!own_state_ || !state_) return keys;
  const xkb_keycode_t code = evdev_code + kEvdevOffset;
  const auto held = std::find(own_held_.begin(), own_held_.end(), code);
  if (pressed && held == own_held_.end()) {
    own_held_.push_back(code);
    xkb_state_update_key(state_.get(), code, XKB_KEY_DOWN);
  } else if (!pressed && held != own_held_.end()) {
    own_held_.erase(held);
    xkb_state_update_key(state_.get(), code, XKB_KEY_UP);
  }
  return keys;
}

std::optional<int> XkbKeyboard::switches_to_console(std::uint32_t evdev_code) const {
  if (!state_) return std::nullopt;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_.get(), evdev_code + kEvdevOffset);
  if (sym < XKB_KEY_XF86Switch_VT_1 || sym > XKB_KEY_XF86Switch_VT_12) return std::nullopt;
  return static_cast<int>(sym - XKB_KEY_XF86Switch_VT_1) + 1;
}

XkbKeyboard::Lights XkbKeyboard::lights() const {
  if (!state_) return {};
  const auto lit = [&](const char* led) {
    return xkb_state_led_name_is_active(state_.get(), led) > 0;
  };
  return {lit(XKB_LED_NAME_NUM), lit(XKB_LED_NAME_CAPS), lit(XKB_LED_NAME_SCROLL)};
}

void XkbKeyboard::all_released() {
  focus_lost();
  if (!state_) return;
  for (const xkb_keycode_t code : own_held_) xkb_state_update_key(state_.get(), code, XKB_KEY_UP);
  own_held_.clear();
}

void XkbKeyboard::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                            std::uint32_t group) {
  if (state_) xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

std::vector<Key> XkbKeyboard::key(std::uint32_t evdev_code, bool pressed) {
  if (evdev_code == kLeftAltCode) left_alt_down_ = pressed;
  if (evdev_code == kRightAltCode) right_alt_down_ = pressed;
  if (!state_) return {};
  if (!pressed) {
    if (repeating_ == evdev_code) repeating_.reset();
    return {};
  }
  const xkb_keycode_t key = evdev_code + kEvdevOffset;
  // A key that does not repeat ends the repeat of the one before, as on any keyboard.
  repeating_.reset();
  if (xkb_keymap_key_repeats(keymap_.get(), key)) {
    repeating_ = evdev_code;
    ++repeating_presses_;
  }
  return press(key);
}

std::vector<Key> XkbKeyboard::repeat() {
  if (!state_ || !repeating_) return {};
  return press(*repeating_ + kEvdevOffset);
}

void XkbKeyboard::focus_lost() {
  repeating_.reset();
  left_alt_down_ = right_alt_down_ = false;
  translator_.focus_lost();
}

std::vector<Key> XkbKeyboard::press(xkb_keycode_t key) {
  std::vector<Key> keys;
  const bool alt_is_right_alt = right_alt_down_ && !left_alt_down_;
  if (const std::optional<Key> named =
          translator_.key_down(key_stroke(state_.get(), key, alt_is_right_alt))) {
    keys.push_back(*named);
  }
  if (const std::string text = key_text(state_.get(), key); !text.empty()) {
    for (const Key typed : translator_.text_input(text)) keys.push_back(typed);
  }
  return keys;
}

}  // namespace screen
