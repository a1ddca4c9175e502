// Number entry on the screen: echo, block cursor, Backspace, Enter and the row end,
// with keys typed ahead or fed one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expected_screen.hpp"
#include "headless/headless.hpp"
#include "screen_reading.hpp"

namespace {

using screen::EndLine;
using screen::HeadlessScreen;
using screen::Key;
using screen::TextPosition;
using screen_reading::cell_is;
using screen_reading::cell_shows;
using screen_reading::row_text;

constexpr Key kEnterKey = Key::character(screen::kEnter);
constexpr Key kBackspaceKey = Key::character(screen::kBackspace);

std::vector<Key> keys_of(std::string_view chars) {
  std::vector<Key> keys;
  for (char c : chars) keys.push_back(Key::character(c));
  return keys;
}

// The block cursor over a blank cell: all of it colour 15.
bool is_block(const screen::Framebuffer& fb, TextPosition at) { return cell_is(fb, at, 15); }
bool is_blank(const screen::Framebuffer& fb, TextPosition at) { return cell_is(fb, at, 0); }

TextPosition next_cell(TextPosition at) {
  return at.column == screen::kTextColumns ? TextPosition{at.row + 1, 1}
                                           : TextPosition{at.row, at.column + 1};
}

class InputNumber : public ::testing::Test {
 protected:
  void SetUp() override { s().set_screen_mode(screen::kVgaMode); }
  screen::Screen& s() { return headless.screen(); }
  const screen::Framebuffer& fb() const { return headless.pixels(); }

  // Runs input_number with `keys` fed one at a time, each once the previous one has
  // been handled. `seen(n)` looks at the screen after the first n keys (n = 0: before any).
  void enter(const std::vector<Key>& keys, const std::function<void(std::size_t)>& seen = {}) {
    std::size_t handled = 0;
    headless.on_wait = [&](HeadlessScreen& h) {
      if (seen) seen(handled);
      if (handled < keys.size()) h.press(keys[handled++]);
    };
    const auto result =
        headless.run([this](screen::Screen& screen) { screen.input_number(value); });
    EXPECT_FALSE(result.waiting_for_key) << "input_number still waits after all keys";
    if (seen) seen(handled);
  }

  // Empty when the screen still shows `before`.
  std::string changes_since(const expected::Picture& before) const {
    return expected::difference(before, fb());
  }
  expected::Picture on_screen() const { return expected::Picture::published(fb()); }

  // True when `text` stands from `start` on, with the block cursor on the cell after it.
  bool shows_entry(TextPosition start, std::string_view text) const {
    TextPosition at = start;
    for (char c : text) {
      if (!cell_shows(fb(), at, static_cast<unsigned char>(c))) return false;
      at = next_cell(at);
    }
    return is_block(fb(), at);
  }

  HeadlessScreen headless;
  float value = 123.0f;
};

TEST_F(InputNumber, KeysTypedAheadAreTakenInOrderUpToEnter) {
  s().print_text("? ", EndLine::no);
  headless.type("-2.5\rw");
  headless.run([this](screen::Screen& screen) { screen.input_number(value); });
  EXPECT_EQ(value, -2.5f);
  EXPECT_EQ(row_text(fb(), 1), "? -2.5");
  EXPECT_TRUE(is_blank(fb(), {1, 7}));  // the block is gone
  EXPECT_EQ(headless.cursor(), (TextPosition{2, 1}));
  EXPECT_EQ(s().poll_key(), "w");  // the key after Enter stays queued
}

// Key by key: what stands after each (accepted or dropped) key.
struct Typed {
  Key key;
  const char* shown;  // the text on screen after the key
};

TEST_F(InputNumber, EchoesAcceptedKeysUnderTheBlockAndDropsTheRestWithoutAPixelChanged) {
  const Key left = Key::extended(screen::key_code::kLeft);
  const Key f1 = Key::extended(screen::key_code::kF1);
  const Typed typed[] = {
      {Key::character(' '), ""},
      {Key::character('+'), ""},
      {Key::character('1'), "1"},
      {Key::character(','), "1"},
      {Key::character('.'), "1."},
      {Key::character('.'), "1."},
      {left, "1."},
      {Key::character('5'), "1.5"},
      {Key::character('E'), "1.5E"},
      {Key::character('e'), "1.5E"},
      {Key::character('D'), "1.5E"},
      {Key::character('-'), "1.5E-"},
      {Key::character('+'), "1.5E-"},
      {Key::character('0'), "1.5E-0"},
      {f1, "1.5E-0"},
      {Key::character('3'), "1.5E-03"},
      {Key::character('4'), "1.5E-03"},
      {Key::extended(0), "1.5E-03"},
  };
  s().print_text("? ", EndLine::no);
  const TextPosition start{1, 3};
  std::vector<Key> keys;
  for (const Typed& t : typed) keys.push_back(t.key);
  keys.push_back(kEnterKey);

  expected::Picture before;
  enter(keys, [&](std::size_t n) {
    if (n == 0) {
      EXPECT_TRUE(shows_entry(start, "")) << "the block marks where typing starts";
    } else if (n <= std::size(typed)) {
      const Typed& t = typed[n - 1];
      const std::string previous = n >= 2 ? typed[n - 2].shown : "";
      EXPECT_TRUE(shows_entry(start, t.shown)) << "after key " << n << ": " << t.shown;
      if (previous == t.shown) {
        EXPECT_EQ(changes_since(before), "") << "dropped key " << n;
      }
    }
    before = on_screen();
  });
  EXPECT_EQ(value, 1.5e-3f);
  EXPECT_EQ(row_text(fb(), 1), "? 1.5E-03");
  EXPECT_TRUE(is_blank(fb(), {1, 10}));
  EXPECT_EQ(headless.cursor(), (TextPosition{2, 1}));
}

TEST_F(InputNumber, BackspaceRemovesTheLastCharacterAndTheBlockStepsBack) {
  s().print_text("? ", EndLine::no);
  std::vector<Key> keys = keys_of("12");
  keys.push_back(kBackspaceKey);
  for (const Key& k : keys_of("30")) keys.push_back(k);
  keys.push_back(kEnterKey);
  enter(keys, [&](std::size_t n) {
    if (n == 3) {
      EXPECT_TRUE(shows_entry({1, 3}, "1"));
      EXPECT_TRUE(is_blank(fb(), {1, 5}));  // the old block cell is restored
    }
    if (n == 4) {
      EXPECT_TRUE(shows_entry({1, 3}, "13"));
    }
  });
  EXPECT_EQ(value, 130.0f);
  EXPECT_EQ(row_text(fb(), 1), "? 130");
}

TEST_F(InputNumber, BackspaceOnEmptyTextChangesNothing) {
  s().print_text("? ", EndLine::no);
  expected::Picture at_start;
  std::vector<Key> keys{kBackspaceKey, kBackspaceKey, Key::character('7'),
                        kBackspaceKey, kBackspaceKey, kEnterKey};
  enter(keys, [&](std::size_t n) {
    if (n == 0) at_start = on_screen();
    if (n == 1 || n == 2 || n == 4 || n == 5) {
      EXPECT_EQ(changes_since(at_start), "") << "after key " << n;
    }
  });
  EXPECT_EQ(value, 0.0f);
}

TEST_F(InputNumber, EnterAloneStoresZeroAfterClearingTheTargetFirst) {
  s().fill_box(0, 0, 639, 479, 4);  // the block inverts what is there; Enter restores it
  s().print_text("? ", EndLine::no);
  const expected::Picture before = on_screen();
  enter({kEnterKey}, [&](std::size_t n) {
    if (n == 0) {
      EXPECT_EQ(value, 0.0f) << "the target is cleared before any key";
      EXPECT_TRUE(cell_is(fb(), {1, 3}, 11));  // colour 4 inverted
    }
  });
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(std::signbit(value));
  EXPECT_EQ(changes_since(before), "");
  EXPECT_EQ(headless.cursor(), (TextPosition{2, 1}));
}

struct WrapCase {
  int row;              // where the input starts, at column 78
  int first_row_after;  // the row that then holds columns 78..80 of the input
};

TEST_F(InputNumber, BackspaceGoesBackAcrossAWrappedRow) {
  for (const WrapCase c : {WrapCase{5, 5}, WrapCase{29, 28}}) {
    SCOPED_TRACE(::testing::Message() << "starting on row " << c.row);
    s().set_screen_mode(screen::kVgaMode);
    headless.locate({c.row, 78});
    std::vector<Key> keys = keys_of("1234");
    keys.insert(keys.end(), {kBackspaceKey, kBackspaceKey, kBackspaceKey});
    keys.push_back(Key::character('9'));
    keys.push_back(kEnterKey);
    const int top = c.first_row_after, bottom = c.first_row_after + 1;
    enter(keys, [&](std::size_t n) {
      if (n == 4) {
        EXPECT_TRUE(shows_entry({top, 78}, "1234"));
        EXPECT_TRUE(cell_shows(fb(), {bottom, 1}, '4'));
      }
      if (n == 5) {
        EXPECT_TRUE(shows_entry({top, 78}, "123"));
        EXPECT_TRUE(is_blank(fb(), {bottom, 2}));
      }
      if (n == 6) {
        EXPECT_TRUE(shows_entry({top, 78}, "12"));  // the block is back on row `top`
        EXPECT_TRUE(is_blank(fb(), {bottom, 1}));
      }
      if (n == 7) {
        EXPECT_TRUE(shows_entry({top, 78}, "1"));
      }
      if (n == 8) {
        EXPECT_TRUE(shows_entry({top, 78}, "19"));
      }
    });
    EXPECT_EQ(value, 19.0f);
    EXPECT_EQ(headless.cursor(), (TextPosition{bottom, 1}));
    EXPECT_EQ(row_text(fb(), top).substr(77), "19");
  }
}

// Where Enter leaves the cursor: column 1 of the row after the typed text; a text
// that fills its row to column 80 has already moved there.
struct EndCase {
  TextPosition start;
  const char* typed;  // '\b' for Backspace
  TextPosition after;
  int first_row;  // the row then holding the first typed character
};

TEST_F(InputNumber, EnterMovesToColumn1OfTheNextRowScrollingBelowRow29) {
  const EndCase cases[] = {
      {{3, 1}, "5", {4, 1}, 3},
      {{3, 1}, "", {4, 1}, 3},
      {{3, 78}, "12", {4, 1}, 3},
      {{3, 78}, "123", {4, 1}, 3},     // filled to column 80: one row end, not two
      {{3, 78}, "1234\b", {4, 1}, 3},  // the same text reached through Backspace
      {{3, 78}, "1234", {5, 1}, 3},
      {{3, 81}, "7", {5, 1}, 4},  // a full row: typing starts on the next
      {{3, 81}, "", {4, 1}, 4},
      {{29, 1}, "5", {29, 1}, 28},
      {{29, 78}, "123", {29, 1}, 28},
      {{29, 78}, "1234\b", {29, 1}, 28},
      {{29, 81}, "7", {29, 1}, 28},
  };
  for (const EndCase& c : cases) {
    std::string shown = c.typed;
    if (shown.find('\b') != std::string::npos) shown.erase(shown.find('\b') - 1);
    SCOPED_TRACE(::testing::Message()
                 << "from " << c.start.row << "," << c.start.column << " typing \"" << shown << "\""
                 << (shown != c.typed ? " through Backspace" : ""));
    s().set_screen_mode(screen::kVgaMode);
    headless.locate(c.start);
    std::vector<Key> keys = keys_of(c.typed);
    keys.push_back(kEnterKey);
    enter(keys);
    EXPECT_EQ(headless.cursor().row, c.after.row);
    EXPECT_EQ(headless.cursor().column, c.after.column);
    if (!shown.empty()) {
      const int column = c.start.column > screen::kTextColumns ? 1 : c.start.column;
      EXPECT_TRUE(cell_shows(fb(), {c.first_row, column}, static_cast<unsigned char>(shown[0])));
    }
  }
}

// Long entries, which leading zeros of the "&" forms allow: the echo wraps from column
// 80 to the next row and scrolls below row 29, Backspace goes back across the wraps with
// the block following, and Enter ends the row once.
struct LongEntryCase {
  const char* name;
  TextPosition start;
  const char* prompt;                             // printed at `start` first
  std::string typed;                              // '\b' for Backspace
  std::vector<std::pair<int, std::string>> rows;  // before Enter, the block as kBlock; rows not
                                                  // listed are blank
  TextPosition after;                             // the cursor after Enter
  float value;
};

std::string zeros(std::size_t n) { return std::string(n, '0'); }
std::string backspaces(std::size_t n) { return std::string(n, '\b'); }
std::string with_block(const std::string& text) { return text + screen_reading::kBlock; }

TEST_F(InputNumber, LongEntriesWrapAndBackspaceFollowsThemBackAcrossTheWraps) {
  constexpr const char* kCountPrompt = "How Many Colors = ? ";  // typing starts in column 21
  const std::string block(1, screen_reading::kBlock);
  const LongEntryCase cases[] = {
      {"count prompt, 73 characters",
       {1, 1},
       kCountPrompt,
       "&H" + zeros(70) + "7",
       {{1, kCountPrompt + ("&H" + zeros(58))}, {2, with_block(zeros(12) + "7")}},
       {3, 1},
       7.0f},
      {"back across the wrap, then to column 80 again",
       {1, 1},
       kCountPrompt,
       "&H" + zeros(70) + "7" + backspaces(14) + "5",
       {{1, kCountPrompt + ("&H" + zeros(57) + "5")}, {2, block}},
       {2, 1},
       5.0f},
      {"back to column 80 of the first row",
       {1, 1},
       kCountPrompt,
       "&H" + zeros(70) + "7" + backspaces(14),
       {{1, kCountPrompt + with_block("&H" + zeros(57))}},
       {2, 1},
       0.0f},
      {"filled to column 80: one row end",
       {1, 1},
       kCountPrompt,
       "&H" + zeros(57) + "1",
       {{1, kCountPrompt + ("&H" + zeros(57) + "1")}, {2, block}},
       {2, 1},
       1.0f},
      {"three rows from row 29, scrolling",
       {29, 1},
       "? ",
       "&O" + zeros(200) + "17",
       {{27, "? &O" + zeros(76)}, {28, zeros(80)}, {29, with_block(zeros(44) + "17")}},
       {29, 1},
       15.0f},
      {"back across two wraps after scrolling",
       {29, 1},
       "? ",
       "&O" + zeros(200) + "17" + backspaces(130),
       {{27, with_block("? &O" + zeros(72))}},
       {28, 1},
       0.0f},
      // The start has scrolled away: Backspace stops the block at row 1, column 1.
      {"longer than the screen, then all of it erased",
       {1, 1},
       "",
       "&H" + zeros(29 * 80) + "1" + backspaces(29 * 80 + 3 + 5) + "42",
       {{1, with_block("42")}},
       {2, 1},
       42.0f},
  };
  for (const LongEntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    s().set_screen_mode(screen::kVgaMode);
    headless.locate(c.start);
    s().print_text(c.prompt, EndLine::no);
    std::vector<Key> keys;
    for (const char k : c.typed) keys.push_back(k == '\b' ? kBackspaceKey : Key::character(k));
    keys.push_back(kEnterKey);
    enter(keys, [&](std::size_t n) {
      if (n != keys.size() - 1) return;
      for (int row = 1; row <= screen::kTextRows; ++row) {
        std::string expected;
        for (const auto& [r, text] : c.rows) {
          if (r == row) expected = text;
        }
        EXPECT_EQ(row_text(fb(), row), expected) << "row " << row;
      }
    });
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(headless.cursor(), c.after);
    for (int row = 1; row <= screen::kTextRows; ++row) {
      EXPECT_EQ(row_text(fb(), row).find(screen_reading::kBlock), std::string::npos)
          << "the block is left on row " << row;
    }
  }
}

TEST_F(InputNumber, EnterOnRow29ScrollsTheEntryUp) {
  s().print_text("first", EndLine::no);
  headless.locate({29, 1});
  s().print_text("? ", EndLine::no);
  enter({Key::character('5'), kEnterKey});
  EXPECT_EQ(value, 5.0f);
  EXPECT_EQ(row_text(fb(), 28), "? 5");
  EXPECT_EQ(row_text(fb(), 29), "");
  EXPECT_EQ(row_text(fb(), 1), "");  // "first" scrolled away
  EXPECT_EQ(headless.cursor(), (TextPosition{29, 1}));
}

TEST_F(InputNumber, StoresTheValueOfTheTypedForms) {
  const std::pair<const char*, float> cases[] = {
      {"&HFF", 255.0f}, {"&O17", 15.0f}, {"1E+30", 1e30f}, {"2e-", 2.0f}, {"-.", 0.0f},
  };
  for (const auto& [typed, expected] : cases) {
    s().set_screen_mode(screen::kVgaMode);
    std::vector<Key> keys = keys_of(typed);
    keys.push_back(kEnterKey);
    enter(keys);
    EXPECT_EQ(value, expected) << typed;
    EXPECT_EQ(row_text(fb(), 1), typed);
  }
}

}  // namespace
