#pragma once
// Keys typed ahead while the program is frozen, and what a number prompt keeps of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expected_screen.hpp"
#include "window_driver.hpp"

namespace e2e {

// Erases what is typed at a number prompt: BackSpaces faster than a hand, but not so
// fast that a full key queue loses them (once, it may; every time is a fault).
// BackSpace on an empty entry is dropped, so a surplus does no harm.
inline testing::AssertionResult clear_entry(WindowDriver& session,
                                            const expected::Picture& cleared) {
  constexpr int kAttempts = 3, kBackSpaces = 64, kDelayMs = 2;
  testing::AssertionResult shown = testing::AssertionFailure();
  for (int attempt = 0; attempt < kAttempts && !shown; ++attempt) {
    session.keys(std::vector<std::string>(kBackSpaces, "BackSpace"), kDelayMs);
    shown = session.wait_until_window_matches(cleared, 2s);
  }
  return shown;
}

// Types a value at a number prompt and checks its echo before Enter.
inline testing::AssertionResult answer(WindowDriver& session, std::string_view typed,
                                       const expected::Picture& echoed) {
  session.type(typed);
  if (auto shown = session.wait_until_window_matches(echoed); !shown) return shown;
  session.key("Return");
  return testing::AssertionSuccess();
}

// The longest whole number a single holds: 39 ones, 1.1E+38.
inline constexpr int kOnes = 39;

// The count prompt showing 1 to kOnes ones followed by `marker`: element n - 1 for n ones.
inline std::vector<expected::Picture> prompts_with_ones(std::string_view marker) {
  std::vector<expected::Picture> prompts;
  for (int n = 1; n <= kOnes; ++n) {
    prompts.push_back(expected::count_prompt(std::string(n, '1') + std::string(marker)));
  }
  return prompts;
}

// How many ones of `prompts` (prompts_with_ones) the window shows; nullopt for any other
// picture.
inline std::optional<int> ones_shown(const RgbImage& window,
                                     const std::vector<expected::Picture>& prompts) {
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    if (window_difference(prompts[i], window).empty()) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

// How many of the ones typed after "w" reached the manual entry's count prompt. Once the
// prompt shows ones, the marker "e" is typed: the ones it follows are all there were.
// Every look compares the window with up to kOnes pictures, so looks are paced.
inline std::optional<int> ones_kept_before_marker(WindowDriver& session) {
  const std::vector<expected::Picture> ones = prompts_with_ones("");
  const std::vector<expected::Picture> marked_ones = prompts_with_ones("e");
  // Only ones, then the marker after them: each looked for until it shows.
  const auto look_for = [&](std::string_view what, const std::vector<expected::Picture>& prompts,
                            std::optional<int>& n, std::chrono::milliseconds hang_guard) {
    return wait_until(
        what,
        [&] {
          const std::optional<RgbImage> window = session.capture();
          return window && (n = ones_shown(*window, prompts)).has_value();
        },
        hang_guard);
  };
  std::optional<int> kept;
  look_for("the prompt to show only ones", ones, kept, 5s);
  kept.reset();
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    session.key("e");  // a repeated "e" is dropped by the entry
    look_for("the marker after the ones", marked_ones, kept, 2s);
  }
  return kept;
}

// "w" and 39 ones typed in one burst while the program is frozen in the cycle reach the
// window in one batch when it resumes. The queue takes what it holds: "w" and 14 ones,
// give or take the few the program takes while the batch is being queued; the rest are
// lost. Fewer than 14 kept means a queue too small or keys lost while it had room; more
// than 15 happens when the program takes keys while the window thread is still queueing
// the batch, so only the fewest of a few rounds is held to 15: a queue that holds more
// shows it every time.
inline void check_a_frozen_program_keeps_a_full_queue(WindowDriver& session) {
  constexpr int kRounds = 3, kQueue = 15;
  const std::array<screen::PaletteIndex, 1> blue = {1};
  std::vector<std::string> burst = {"w"};
  burst.insert(burst.end(), kOnes, "1");

  int fewest = kOnes;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(session.program().suspend());
    session.keys(burst);
    session.program().resume();
    const std::optional<int> kept = ones_kept_before_marker(session);
    ASSERT_TRUE(kept) << "the entry never showed only ones and the marker";
    testing::Test::RecordProperty("ones_kept_round_" + std::to_string(round), *kept);
    EXPECT_GE(*kept, kQueue - 1);
    fewest = std::min(fewest, *kept);

    // Back to the cycle, one blue colour, for the next round.
    ASSERT_TRUE(clear_entry(session, expected::count_prompt()));
    ASSERT_TRUE(answer(session, "1", expected::count_prompt("1")));
    ASSERT_TRUE(answer(session, "1", expected::first_value_prompt("1", "1")));
    ASSERT_TRUE(session.wait_until_window_matches(expected::frame(blue, 1.0f)));
  }
  EXPECT_LE(fewest, kQueue) << "in every round the queue kept more keys than it holds";
}

}  // namespace e2e
