// The page's key translation: the table of key cases as a page reports each press,
// and the left Alt followed between events. Pure, so it runs natively and under node.
#include "web/page_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "key_cases.hpp"
#include "key_printing.hpp"

namespace screen {

namespace {

TEST(PageKeyboard, RunsTheTableOfKeyCases) {
  using namespace key_cases;
  int checked = 0;
  for (const KeyCase& c : all()) {
    if ((c.hosts & kPage) == 0) continue;
    // Browsers report AltGr as Alt, and on Windows as Ctrl+Alt as well.
    for (const bool altgr_with_ctrl : {false, true}) {
      if (altgr_with_ctrl && (c.modifiers & kAltGr) == 0) continue;
      PageKeyboard keyboard;
      if (c.modifiers & kLeftAlt) keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true});
      const PageKeyDown event{.key = c.key,
                              .code = c.code,
                              .ctrl = (c.modifiers & kCtrl) != 0 || altgr_with_ctrl,
                              .alt = (c.modifiers & (kLeftAlt | kAltGr)) != 0,
                              .meta = (c.modifiers & kMeta) != 0,
                              .shift = (c.modifiers & kShift) != 0};
      EXPECT_EQ(keyboard.key_down(event), c.expected)
          << c.what << (altgr_with_ctrl ? ", AltGr as Ctrl+Alt" : "");
      ++checked;
    }
  }
  EXPECT_GT(checked, 70);
}

// Alt held with the left key makes a combination; the right key alone (AltGr) types.
TEST(PageKeyboard, FollowsTheLeftAltKey) {
  PageKeyboard keyboard;
  const PageKeyDown alt_q{.key = "q", .code = "KeyQ", .alt = true};
  const std::vector<Key> q = {Key::character('q')}, alt_q_key = {Key::extended(16)};
  EXPECT_EQ(keyboard.key_down(alt_q), q) << "right Alt held";

  EXPECT_EQ(keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true}), std::vector<Key>{});
  EXPECT_EQ(keyboard.key_down(alt_q), alt_q_key) << "left Alt held";
  EXPECT_EQ(keyboard.key_down(alt_q), alt_q_key) << "left Alt held, key repeat";

  keyboard.key_up("AltRight");
  EXPECT_EQ(keyboard.key_down(alt_q), alt_q_key) << "the right Alt let go";
  keyboard.key_up("AltLeft");
  EXPECT_EQ(keyboard.key_down(alt_q), q) << "the left Alt let go";

  // Alt+Tab away: the left Alt's key-up goes to another window.
  keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true});
  keyboard.focus_lost();
  EXPECT_EQ(keyboard.key_down(alt_q), q) << "after the page lost the keyboard";
  EXPECT_EQ(keyboard.key_down({.key = "q", .code = "KeyQ"}), q);
}

// A Mac's Option+letter names a symbol, not the letter: the physical key decides.
TEST(PageKeyboard, AltCombinationsOfKeysThatNameNoLatinLetter) {
  for (const std::string_view key : {"\xc5\x93", "\xcf\x82"}) {  // oe ligature, final sigma
    PageKeyboard keyboard;
    keyboard.key_down({.key = "Alt", .code = "AltLeft", .alt = true});
    EXPECT_EQ(keyboard.key_down({.key = key, .code = "KeyQ", .alt = true}),
              std::vector<Key>{Key::extended(16)});
  }
}

}  // namespace
}  // namespace screen
