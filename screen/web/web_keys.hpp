#pragma once
// Page keyboard events -> keys of the key queue, one key per key-down.
//
// A page's key-down names the key twice: `key` is what the press means under the
// user's layout, Shift and Caps Lock ("w", "W", "Enter", "ArrowUp"), and `code` is
// the physical key ("KeyW", "AltLeft"). Characters are taken from `key`, so they come
// as typed; keys without a character get the zero byte and the PC extended code the
// desktop window gives them, and Ctrl and Alt combinations mean what they mean there.
// Pure: no browser code, so the table of cases runs natively and in the page's runtime.
#include <optional>
#include <string_view>

#include "core/key_queue.hpp"

namespace screen {

struct PageKeyDown {
  std::string_view key;   // the KeyboardEvent's `key`
  std::string_view code;  // the KeyboardEvent's `code`
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The key a key-down stands for. `left_alt_held`: the left Alt key is down, which
// alone makes Alt+letter and Alt+digit a combination (the right Alt is AltGr on many
// layouts and types characters). Nothing for modifier keys alone, dead keys, non-ASCII
// characters, and the combinations the page leaves to the browser (Meta, Ctrl with a
// key that is not a letter).
std::optional<Key> key_for_page_key_down(const PageKeyDown& event, bool left_alt_held);

// Follows the left Alt key between events, so that each key-down is read as the
// desktop window reads it.
class PageKeyboard {
 public:
  std::optional<Key> key_down(const PageKeyDown& event);
  void key_up(std::string_view code);
  // The page lost the keyboard: key-ups of keys held now will not arrive.
  void focus_lost() { left_alt_held_ = false; }

 private:
  bool left_alt_held_ = false;
};

}  // namespace screen
