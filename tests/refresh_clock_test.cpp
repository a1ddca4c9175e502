// When a window looks for new pixels: every period while they change, never while the
// picture is still, and again from the next event on.
#include <gtest/gtest.h>

#include <chrono>

#include "native/desktop_window.hpp"

namespace {

using screen::RefreshClock;
using namespace std::chrono_literals;

TEST(RefreshClock, LooksEveryPeriodWhileThePixelsChangeAndSleepsOnceTheyAreStill) {
  const RefreshClock::Clock::time_point start{100s};
  RefreshClock clock(16ms);
  EXPECT_TRUE(clock.due(start));  // the first look at once
  EXPECT_EQ(clock.wait_ms(start), 0);

  clock.looked(true, start);
  EXPECT_FALSE(clock.due(start + 15ms));
  EXPECT_EQ(clock.wait_ms(start + 5ms), 11);
  EXPECT_TRUE(clock.due(start + 16ms));

  // An event while a look is due postpones nothing.
  clock.woken(start + 10ms);
  EXPECT_TRUE(clock.due(start + 16ms));
  EXPECT_EQ(clock.wait_ms(start + 20ms), 0);

  // A look that found nothing new: no more looks, waiting for events without a limit.
  clock.looked(false, start + 16ms);
  EXPECT_FALSE(clock.due(start + 1h));
  EXPECT_EQ(clock.wait_ms(start + 1h), -1);

  // The next event (a key) starts the looks again, one period on.
  clock.woken(start + 1h);
  EXPECT_FALSE(clock.due(start + 1h + 15ms));
  EXPECT_TRUE(clock.due(start + 1h + 16ms));
  EXPECT_EQ(clock.wait_ms(start + 1h), 16);
}

}  // namespace
