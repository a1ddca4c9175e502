// The page's key translation: the table of key cases and the sequences of typing as a
// page reports them, and the left Alt followed between events. Pure, so it runs natively
// and under node.
#include "web/page_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "key_cases.hpp"
#include "key_printing.hpp"
#include "key_sequences.hpp"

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

// How a page sees a sequence of typing: a keydown naming the key with the modifiers held
// (the key's own included), a keyup, the same keydown again for auto-repeat, and no
// keyups for keys let go while the page had lost the keyboard. The typed text is no
// event of the page's: its keydown's key is the character.
class PageTyping {
 public:
  std::vector<Key> step(const key_cases::Step& s) {
    using key_cases::Step;
    switch (s.kind) {
      case Step::press:
        set_held(s.code, true);
        if (!modifier(s.code)) held_ = s;
        return down(s);
      case Step::release:
        set_held(s.code, false);
        if (held_ && held_->code == s.code) held_.reset();
        keyboard_.key_up(s.code);
        return {};
      case Step::repeat: return held_ ? down(*held_) : std::vector<Key>{};
      case Step::focus_lost:
        shift_ = ctrl_ = left_alt_ = right_alt_ = meta_ = false;
        held_.reset();
        keyboard_.focus_lost();
        return {};
    }
    return {};
  }

 private:
  static bool modifier(std::string_view code) {
    return code.starts_with("Shift") || code.starts_with("Control") || code.starts_with("Alt") ||
           code.starts_with("Meta");
  }
  void set_held(std::string_view code, bool held) {
    if (code.starts_with("Shift")) shift_ = held;
    if (code.starts_with("Control")) ctrl_ = held;
    if (code == "AltLeft") left_alt_ = held;
    if (code == "AltRight") right_alt_ = held;
    if (code.starts_with("Meta")) meta_ = held;
  }
  std::vector<Key> down(const key_cases::Step& s) {
    return keyboard_.key_down({.key = s.key,
                               .code = s.code,
                               .ctrl = ctrl_,
                               .alt = left_alt_ || right_alt_,
                               .meta = meta_,
                               .shift = shift_});
  }

  PageKeyboard keyboard_;
  bool shift_ = false, ctrl_ = false, left_alt_ = false, right_alt_ = false, meta_ = false;
  std::optional<key_cases::Step> held_;
};

TEST(PageKeyboard, RunsTheSequencesOfTyping) {
  for (const key_cases::KeySequence& sequence : key_cases::sequences()) {
    PageTyping typing;
    std::vector<Key> got;
    for (const key_cases::Step& s : sequence.steps) {
      for (const Key& key : typing.step(s)) got.push_back(key);
    }
    EXPECT_EQ(got, sequence.expected) << sequence.what << " (" << sequence.layout << ")";
  }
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
