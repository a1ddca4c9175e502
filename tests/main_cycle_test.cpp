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
    // The first wait is the still pattern's, the second the end prompt's.
    bool prompted = false;
    int waits = 0;
    cycle.headless.on_wait = [&](HeadlessScreen& h) {
      if (++waits == 1) {
        h.type(quit);
        return;
      }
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
    EXPECT_EQ(result.polls, 2);  // the frame, then the still one that waited for the key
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
  // One frame per key, then a still frame with the queue empty; the next waits for a key.
  EXPECT_TRUE(result.waiting_for_key);
  EXPECT_EQ(result.polls, 1 + std::size(others) + 1);
  EXPECT_TRUE(cycle.headless.queued_keys() == 0);
}

// The cycle sleeps only when it is certain to draw the same picture again: the queue is
// empty and the pass just drawn changed no pixel since the last empty poll.
TEST(StillPicture, TheCycleSleepsAfterAStillPassAndAKeyWakesItInTheSamePoll) {
  Cycle cycle;
  std::vector<int> waits_at_poll;
  cycle.headless.on_wait = [&](HeadlessScreen& h) {
    waits_at_poll.push_back(static_cast<int>(h.queued_keys()));
    if (waits_at_poll.size() <= 2) {
      EXPECT_EQ(expected::difference(expected::auto_frame(7), h.pixels()), "");
      h.type(waits_at_poll.size() == 1 ? "x" : "q");
    } else {
      EXPECT_EQ(row_text(h.pixels(), 30), "Press any key to continue");
      h.type(" ");
    }
  };
  const auto result = cycle.run();
  ASSERT_TRUE(result.exit_code.has_value());
  // Poll 1 follows the first frame (it drew), poll 2 a still frame: it sleeps and takes
  // "x" when woken. "x" changed nothing, so poll 3 finds the queue empty and records the
  // still picture, and poll 4 sleeps again until "q".
  EXPECT_EQ(result.polls, 4);
  // Two still frames and the end prompt, each waiting on an empty queue.
  EXPECT_EQ(waits_at_poll, (std::vector<int>{0, 0, 0}));
}

TEST(StillPicture, APassThatDrewOrAQueuedKeyNeverWaits) {
  // Every pass draws a different pixel, or has a key queued: the cycle never sleeps, so
  // a changing picture is drawn pass after pass without a limit.
  HeadlessScreen headless;
  int waits = 0;
  headless.on_wait = [&](HeadlessScreen&) { ++waits; };
  const auto drawing = headless.run(
      [](screen::Screen& s) {
        s.set_screen_mode(screen::kVgaMode);
        for (int pass = 0;; ++pass) {
          s.plot_pixel(static_cast<float>(pass % 640), 1, static_cast<float>(pass % 2 + 1));
          s.poll_key();
        }
      },
      500);
  EXPECT_EQ(drawing.polls, 500);
  EXPECT_FALSE(drawing.waiting_for_key);

  HeadlessScreen keyed;
  keyed.on_wait = headless.on_wait;
  keyed.on_poll = [](HeadlessScreen& h, int) { h.type("k"); };
  const auto typed = keyed.run(
      [](screen::Screen& s) {
        for (;;) s.poll_key();
      },
      500);
  EXPECT_EQ(typed.polls, 500);
  EXPECT_FALSE(typed.waiting_for_key);
  EXPECT_EQ(waits, 0);
}

}  // namespace
