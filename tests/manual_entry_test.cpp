// The manual colour entry: a new count, a value per colour, copying after a rejection.
#include "manual_entry.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "expected_screen.hpp"
#include "headless/headless.hpp"
#include "main_cycle.hpp"
#include "screen_reading.hpp"

namespace {

using colour_pattern::ProgramState;
using screen::HeadlessScreen;
using screen_reading::row_text;

// A manual entry over a state whose table holds `before` (entries 1..), answering
// each prompt with the next of `answers` ("count" first).
struct Entry {
  HeadlessScreen headless;
  ProgramState state;
  std::deque<std::string> answers;
  std::vector<screen::TextPosition> prompt_cursors;  // where typing started, per prompt
  int prompts = 0;

  explicit Entry(std::vector<std::string> typed, std::vector<float> before = {})
      : answers(typed.begin(), typed.end()) {
    for (std::size_t i = 0; i < before.size(); ++i) state.colour_table[i + 1] = before[i];
    state.colour_count = static_cast<float>(before.size());
    headless.on_wait = [this](HeadlessScreen& h) {
      if (answers.empty()) return;  // the run stops: a prompt nobody answers
      ++prompts;
      prompt_cursors.push_back(h.cursor());
      h.type(answers.front() + "\r");
      answers.pop_front();
    };
  }
  HeadlessScreen::RunResult run() {
    return headless.run([this](screen::Screen& s) {
      s.set_screen_mode(screen::kVgaMode);
      colour_pattern::enter_colours(s, state);
    });
  }
  std::vector<float> table(int first, int last) const {
    return {state.colour_table.begin() + first, state.colour_table.begin() + last + 1};
  }
};

struct CopyCase {
  std::vector<std::string> typed;  // count, then values
  std::vector<float> table;        // entries 1..count afterwards
  int prompts;
};

TEST(ManualEntry, TheFirstValueOutsideZeroToFifteenSwitchesToCopying) {
  const CopyCase cases[] = {
      {{"5", "2", "9", "16"}, {2, 9, 9, 9, 9}, 4},
      {{"4", "-1"}, {0, 0, 0, 0}, 2},  // entry 0 is the predecessor of entry 1
      {{"3", "15", "0", "7.25"}, {15, 0, 7.25f}, 4},
      {{"3", "15.2"}, {0, 0, 0}, 2},
      {{"3", "4", "-0.1"}, {4, 4, 4}, 3},
      {{"3", "4", "", "12"}, {4, 0, 12}, 4},  // Enter alone is 0, accepted
      {{"2.5", "3", "14.5"}, {3, 14.5f}, 3},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "count " << c.typed[0] << ", " << c.typed.size() - 1 << " values");
    Entry entry(c.typed, std::vector<float>(10, 6.0f));
    const auto result = entry.run();
    EXPECT_FALSE(result.waiting_for_key);
    EXPECT_EQ(entry.prompts, c.prompts);
    EXPECT_EQ(entry.table(1, static_cast<int>(c.table.size())), c.table);
    EXPECT_EQ(entry.state.colour_table[c.table.size() + 1], 6.0f);  // above the count: kept
    EXPECT_EQ(entry.state.colour_table[0], 0.0f);
    EXPECT_TRUE(
        screen_reading::rows_are(entry.headless.pixels(), 0, 479, 0));  // cleared at the end
    EXPECT_EQ(entry.headless.cursor(), (screen::TextPosition{1, 1}));
  }
}

TEST(ManualEntry, ALargerCountAsksForEveryEntryWithoutAutomaticColours) {
  Entry entry({"6", "1", "2", "3", "4", "5", "6"}, {9, 9});
  entry.run();
  EXPECT_EQ(entry.prompts, 7);
  EXPECT_EQ(entry.table(1, 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(ManualEntry, TypingStartsAfterLabelsOfGrowingWidth) {
  std::vector<std::string> typed = {"120"};
  typed.resize(121, "3");
  Entry entry(typed);
  std::vector<std::string> labels;
  entry.headless.on_wait = [&, answer = entry.headless.on_wait](HeadlessScreen& h) {
    const int row = h.cursor().row;
    labels.push_back(row_text(h.pixels(), row));
    answer(h);
  };
  entry.run();
  ASSERT_EQ(entry.prompt_cursors.size(), 121u);
  EXPECT_EQ(labels[0], "How Many Colors = ? \xdb");
  EXPECT_EQ(labels[1], "Color 1    ? \xdb");
  EXPECT_EQ(labels[10], "Color 10    ? \xdb");
  EXPECT_EQ(labels[120], "Color 120    ? \xdb");
  const std::pair<int, int> columns[] = {{1, 14},  {9, 14},   {10, 15},
                                         {99, 15}, {100, 16}, {120, 16}};
  for (const auto& [i, column] : columns) {
    EXPECT_EQ(entry.prompt_cursors[static_cast<std::size_t>(i)].column, column) << "entry " << i;
  }
}

TEST(ManualEntry, ManyEntriesScrollWithinRowsOneTo29AndLeaveRow30Black) {
  std::vector<std::string> typed = {"40"};
  typed.resize(41, "1");
  Entry entry(typed);
  entry.headless.on_wait = [&, answer = entry.headless.on_wait](HeadlessScreen& h) {
    EXPECT_LE(h.cursor().row, 29);
    EXPECT_TRUE(screen_reading::rows_are(h.pixels(), 464, 479, 0));
    answer(h);
  };
  entry.headless.on_clear = [](HeadlessScreen& h) {
    if (row_text(h.pixels(), 1).empty()) return;  // the clear before the entry
    // Entry 40 was answered on row 29, and its line end scrolled it to row 28.
    EXPECT_EQ(row_text(h.pixels(), 1), "Color 13    ? 1");
    EXPECT_EQ(row_text(h.pixels(), 28), "Color 40    ? 1");
    EXPECT_EQ(row_text(h.pixels(), 29), "");
    EXPECT_EQ(h.cursor().row, 29);
  };
  entry.run();
  EXPECT_EQ(entry.prompts, 41);
}

TEST(ManualEntry, LabelsAfterARejectionFollowEachOtherAndWrap) {
  Entry entry({"14", "1", "99"});
  std::vector<std::string> rows;
  entry.headless.on_clear = [&](HeadlessScreen& h) {
    for (int row = 1; row <= 6; ++row) rows.push_back(row_text(h.pixels(), row));
  };
  entry.run();
  // Clear before the entry, then the clear at its end, which wipes these labels.
  ASSERT_EQ(rows.size(), 12u);
  const std::vector<std::string> shown(rows.begin() + 6, rows.end());
  EXPECT_EQ(shown[0], "How Many Colors = ? 14");
  EXPECT_EQ(shown[1], "Color 1    ? 1");
  EXPECT_EQ(shown[2], "Color 2    ? 99");
  // Eleven cells per label up to entry 9, twelve from 10; an item that does not fit
  // moves to the next row on its own.
  EXPECT_EQ(shown[3], "Color 3    Color 4    Color 5    Color 6    Color 7    Color 8    Color 9");
  EXPECT_EQ(shown[4], "Color 10    Color 11    Color 12    Color 13    Color 14");
  EXPECT_EQ(shown[5], "");
  EXPECT_EQ(entry.table(1, 14), std::vector<float>(14, 1.0f));
}

TEST(ManualEntry, WInTheCycleEntersColoursAndTheNextFramesShowThem) {
  HeadlessScreen headless;
  headless.type("7\r");
  // "w" and all the answers typed ahead in one go: the prompts take them in order.
  headless.on_poll = [](HeadlessScreen& h, int polls) {
    if (polls == 1) h.type("w3\r4\r12\r14\r");
  };
  std::string after = "no third frame";
  headless.on_poll = [&, type_ahead = headless.on_poll](HeadlessScreen& h, int polls) {
    type_ahead(h, polls);
    const std::vector<screen::PaletteIndex> typed = {4, 12, 14};  // red, light red, yellow
    if (polls == 3) after = expected::difference(expected::frame(typed, 3), h.pixels());
  };
  const auto result = headless.run(colour_pattern::run_program, 3);
  EXPECT_EQ(result.polls, 3);  // the cycle went on after the entry
  EXPECT_EQ(after, "");
}

TEST(ManualEntry, FractionalValuesStayUnroundedAndAreDrawnHalvesToEven) {
  HeadlessScreen headless;
  headless.type("7\rW2\r7.25\r7.5\r");
  const auto result = headless.run(colour_pattern::run_program, 3);
  // "W" at the first poll, the entered colours drawn, then their still picture waits.
  EXPECT_EQ(result.polls, 2);
  EXPECT_TRUE(result.waiting_for_key);
  EXPECT_EQ(headless.pixel(0, 1), 7);
  EXPECT_EQ(headless.pixel(1, 1), 8);
  EXPECT_EQ(headless.pixel(100, 450), 7);
  EXPECT_EQ(headless.pixel(600, 450), 8);
}

}  // namespace
