#pragma once
// Page keyboard events -> keys of the key queue, through the one meaning of a key
// (core/keys.hpp): this unit only says how a page names a press.
//
// A page's key-down names the key twice: `key` is what the press means under the
// user's layout, Shift and Caps Lock ("w", "W", "Enter", "ArrowUp"), and `code` is
// the physical key ("KeyW", "AltLeft"). A character typed by a hardware key comes as
// its `key`, the text of the press.
// Pure: no browser code, so the table of cases runs natively and in the page's runtime.
#include <optional>
#include <string_view>
#include <vector>

#include "core/keys.hpp"

namespace screen {

struct PageKeyDown {
  std::string_view key;   // the KeyboardEvent's `key`
  std::string_view code;  // the KeyboardEvent's `code`
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool shift = false;
};

// The browser's own shortcuts, which the page leaves to it: reload (F5, Ctrl+R,
// Ctrl+Shift+R), the address bar (Ctrl+L, Alt+D, F6), Back and Forward (Alt+Left,
// Alt+Right), full screen (F11), developer tools (F12, Ctrl+Shift+I/J/C), Find
// (Ctrl+F, F3), Print (Ctrl+P) and Save (Ctrl+S). Zoom (Ctrl with +, - or 0) and the
// system's shortcuts (Meta) are no key anyway. Alt is the left one (`left_alt_held`),
// as in page_key_press.
bool browser_keeps(const PageKeyDown& event, bool left_alt_held);

// A key-down as the page reports it. `left_alt_held`: the left Alt key is down, which
// alone makes Alt+letter and Alt+digit a combination (the right Alt is AltGr on many
// layouts and types characters; some systems report AltGr as Ctrl+Alt).
KeyStroke page_key_press(const PageKeyDown& event, bool left_alt_held);

// One page's key-downs and key-ups, following the left Alt key between events.
class PageKeyboard {
 public:
  // The keys of one key-down: the key it stands for, or the character it types.
  std::vector<Key> key_down(const PageKeyDown& event);
  void key_up(std::string_view code);
  // The page lost the keyboard: key-ups of keys held now will not arrive.
  void focus_lost();

 private:
  KeyTranslator keys_;
  bool left_alt_held_ = false;
};

}  // namespace screen
