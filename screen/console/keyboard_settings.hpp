#pragma once
// The console's keyboard layout as console-setup keeps it (/etc/default/keyboard: shell
// assignments of XKBMODEL, XKBLAYOUT, XKBVARIANT and XKBOPTIONS). Pure.
#include <string_view>

#include "xkb/xkb_keyboard.hpp"

namespace screen {

// The names the text assigns; a name it leaves out stays empty. Lines that are not such
// an assignment (comments, other variables) are passed over.
KeymapNames parse_keyboard_settings(std::string_view text);

// Where console-setup keeps them.
inline constexpr char kKeyboardSettingsPath[] = "/etc/default/keyboard";

}  // namespace screen
