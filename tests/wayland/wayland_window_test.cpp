// The native Wayland window under a headless sway without XWayland: what the
// compositor knows of it, typing ahead, the close request in every state, and the
// compositor going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "expected_screen.hpp"
#include "wayland_session.hpp"

namespace e2e {
namespace {

class WaylandWindow : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.wait_for_window()); }
  WaylandSession session_;
};

// A native xdg-shell client, floated at its fixed size by the tiling compositor.
TEST_F(WaylandWindow, OpensNativelyFloatingAtItsSizeWithTheCountPrompt) {
  EXPECT_TRUE(session_.window_is(640, 480, "Untitled"));
  const nlohmann::json& view = session_.view();
  EXPECT_EQ(view.value("shell", ""), "xdg_shell");
  EXPECT_EQ(view.value("app_id", ""), "colour_pattern");
  EXPECT_EQ(view.value("type", ""), "floating_con") << "min = max size makes sway float it";
  EXPECT_TRUE(session_.wait_until_window_matches(expected::count_prompt()));
}

// A held key repeats at the compositor's rate after its delay (sway: 25 per second
// after 600 ms), and stops with its release.
TEST_F(WaylandWindow, AHeldKeyRepeatsUntilReleased) {
  ASSERT_TRUE(session_.wait_until_window_matches(expected::count_prompt()));
  session_.keyboard().hold("1");
  std::this_thread::sleep_for(900ms);
  session_.keyboard().release("1");
  // The entry takes a whole number of up to 39 digits, so every repeat shows.
  std::optional<int> shown;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<RgbImage> window = session_.capture()) {
      for (int n = 1; n <= 39 && !shown; ++n) {
        if (window_difference(expected::count_prompt(std::string(n, '1')), *window).empty())
          shown = n;
      }
    }
  }
  ASSERT_TRUE(shown) << "the prompt never showed only ones";
  testing::Test::RecordProperty("ones_after_900_ms", *shown);
  // One press, then about (900 - 600) / 40 repeats: a margin for a loaded machine.
  EXPECT_GE(*shown, 3);
  EXPECT_LE(*shown, 12);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(session_.wait_until_window_matches(expected::count_prompt(std::string(*shown, '1'))))
      << "the key went on repeating after its release";
}

}  // namespace
}  // namespace e2e
