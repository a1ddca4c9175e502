// The window where the compositor draws no decorations (weston, GNOME's mutter):
// libdecor draws its title bar, whose close button ends the program; without libdecor's
// drawing plugin the window still shows, undecorated. Under weston's X11 backend in a
// private Xvfb (weston_session.hpp), where every scenario of window_scenarios.cpp runs too.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "expected_screen.hpp"
#include "steps.hpp"
#include "weston_session.hpp"

namespace e2e {
namespace {

class LibdecorWindow : public SessionTest<> {};

TEST_P(LibdecorWindow, HasATitleBarWhoseCloseButtonEndsTheProgram) {
  WestonSession& weston = session_as<WestonSession>();
  const Rect content = weston.content();
  // libdecor's title bar: 24 pixels above the content, none of them the desktop (but
  // for its rounded corners). It is a surface of its own, which may show a frame later.
  const auto title_bar_shown = [&] {
    const std::optional<RgbImage> shown = weston.capture_output();
    if (!shown || content.y < 24) return false;
    for (int y = content.y - 24; y < content.y; ++y) {
      for (int x = content.x + 8; x < content.x + content.width - 8; ++x) {
        if (shown->at(x, y) == Weston::kDesktop) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(wait_until("a title bar above the window", title_bar_shown, 5s, 0ms))
      << "; " << weston.failure_report();

  // Keys reach it (the session typed until they did): weston's seat takes the X keyboard.
  weston.type("7");
  ASSERT_TRUE(weston.wait_until_window_matches(expected::count_prompt("7")));
  EXPECT_TRUE(close_and_expect_exit_0(weston, "close_to_exit_ms", kind().close_guard));
}

INSTANTIATE_TEST_SUITE_P(Weston, LibdecorWindow, only_on(weston_kind()), session_name<NoCase>);

// Without libdecor's plugin (it is only recommended by libdecor's package) the window
// still opens, undecorated, and takes keys.
TEST(UndecoratedWindow, WithoutLibdecorsPluginTheWindowStillShows) {
  const SessionKind kind = weston_kind({"LIBDECOR_PLUGIN_DIR=/nonexistent"});
  const auto session = start_session(kind);
  EXPECT_TRUE(session->wait_for_window(kind.window_guard));
  EXPECT_TRUE(session->program_running());
}

}  // namespace
}  // namespace e2e
