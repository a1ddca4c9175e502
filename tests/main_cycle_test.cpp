// Start-up, the count prompt, the automatic colours and the redraw-and-poll cycle.
#include "main_cycle.hpp"

#include <gtest/gtest.h>

#include "count_prompt.hpp"
#include "expected_screen.hpp"
#include "headless/headless.hpp"
#include "screen_reading.hpp"

namespace {

using colour_pattern::ProgramState;
using screen::HeadlessScreen;
using screen::Key;
using screen_reading::row_text;

TEST(CountPrompt, AsksOnRowOneAndClampsTheAnswerToOneTo640) {
  const std::pair<const char*, float> cases[] = {
      {"7", 7},  {"2.5", 2.5f}, {"640", 640}, {"1", 1},     {"639.5", 639.5f}, {"0", 1},
      {"-3", 1}, {"", 1},       {"0.5", 1},   {"641", 640}, {"1E+30", 640},    {"640.25", 640},
  };
  for (const auto& [typed, count] : cases) {
    HeadlessScreen headless;
    ProgramState state;
    headless.type(std::string(typed) + "\r");
    headless.run([&](screen::Screen& s) {
      s.set_screen_mode(screen::kVgaMode);
      colour_pattern::ask_colour_count(s, state);
    });
    EXPECT_EQ(state.colour_count, count) << "typed " << typed;
    const std::string row = "How Many Colors = ? " + std::string(typed);
    EXPECT_EQ(row_text(headless.pixels(), 1), row.substr(0, row.find_last_not_of(' ') + 1));
    EXPECT_EQ(headless.cursor(), (screen::TextPosition{2, 1}));
  }
}

TEST(CountPrompt, ShowsTheBlockCursorAfterThePrompt) {
  HeadlessScreen headless;
  headless.on_wait = [](HeadlessScreen& h) {
    EXPECT_EQ(row_text(h.pixels(), 1), "How Many Colors = ? \xdb");
    EXPECT_EQ(expected::difference(expected::count_prompt(), h.pixels()), "");
  };
  const auto result = headless.run(colour_pattern::run_program);
  EXPECT_TRUE(result.waiting_for_key);
}

TEST(AutoColours, RotateThroughOneToFifteenAndStopAtTheWholeCount) {
  ProgramState state;
  state.colour_table[3] = 9.0f;
  state.colour_count = 2.5f;
  colour_pattern::fill_auto_colours(state);
  EXPECT_EQ(state.colour_table[1], 1.0f);
  EXPECT_EQ(state.colour_table[2], 2.0f);
  EXPECT_EQ(state.colour_table[3], 9.0f);  // beyond the whole count: untouched
  EXPECT_EQ(state.colour_count, 2.5f);

  state.colour_count = 640;
  colour_pattern::fill_auto_colours(state);
  for (int i = 1; i <= 640; ++i) ASSERT_EQ(state.colour_table[i], float((i - 1) % 15 + 1)) << i;
  EXPECT_EQ(state.colour_table[0], 0.0f);
}

// Runs the program with "7" as the count; `on_poll` sees every frame's key poll.
struct Cycle {
  HeadlessScreen headless;
  HeadlessScreen::RunResult run(int max_polls = 50) {
    headless.type("7\r");
    return headless.run(colour_pattern::run_program, max_polls);
  }
};

TEST(MainCycle, TakesOneKeyPerFrameInTheOrderTyped) {
  Cycle cycle;
  std::vector<std::string> seen_at_poll;
  cycle.headless.on_poll = [&](HeadlessScreen& h, int polls) {
    if (polls == 1) h.type("abq");  // three keys during one frame
    seen_at_poll.push_back(std::to_string(h.queued_keys()));
  };
  int prompts = 0;
  cycle.headless.on_wait = [&](HeadlessScreen& h) {
    ++prompts;
    h.type("x");
  };
  const auto result = cycle.run();
  ASSERT_TRUE(result.exit_code.has_value());
  EXPECT_EQ(*result.exit_code, 0);
  EXPECT_EQ(result.polls, 4);  // the frame before the keys, then one frame for each
  EXPECT_EQ(seen_at_poll, (std::vector<std::string>{"3", "2", "1", "0"}));
  EXPECT_EQ(prompts, 1);
}

TEST(MainCycle, QuitsOnLowerAndUpperQThroughTheEndPromptOverTheBar) {
  for (const char* quit : {"q", "Q"}) {
    Cycle cycle;
    cycle.headless.on_poll = [&](HeadlessScreen& h, int polls) {
      if (polls == 2) h.type(quit);
    };
    bool prompted = false;
    cycle.headless.on_wait = [&](HeadlessScreen& h) {
      prompted = true;
      EXPECT_EQ(row_text(h.pixels(), 30), "Press any key to continue");
      // Row 30 is cleared beside the text; the rest of the bar shows above it.
      EXPECT_EQ(expected::difference(expected::end_prompt(expected::auto_frame(7)), h.pixels()),
                "");
      h.press(Key::extended(screen::key_code::kDown));
    };
    const auto result = cycle.run();
    EXPECT_TRUE(prompted) << quit;
    ASSERT_TRUE(result.exit_code.has_value()) << quit;
    EXPECT_EQ(*result.exit_code, 0);
    EXPECT_EQ(result.polls, 3);
  }
}

TEST(MainCycle, EveryOtherKeyCostsOneFrameAndChangesNothing) {
  Cycle cycle;
  const Key others[] = {Key::character('x'),
                        Key::character('1'),
                        Key::character('\r'),
                        Key::character(' '),
                        Key::extended(screen::key_code::kUp),
                        Key::extended(screen::key_code::kF1),
                        Key::character('\x1b')};
  expected::Picture first;
  cycle.headless.on_poll = [&](HeadlessScreen& h, int polls) {
    if (polls == 1) {
      first = expected::Picture::published(h.pixels());
      for (const Key& k : others) h.press(k);
    }
    if (polls > 1) {
      EXPECT_EQ(expected::difference(first, h.pixels()), "");
    }
  };
  const auto result = cycle.run(20);
  EXPECT_FALSE(result.exit_code.has_value());
  EXPECT_EQ(result.polls, 20);
  EXPECT_TRUE(cycle.headless.queued_keys() == 0);
}

}  // namespace
