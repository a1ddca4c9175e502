// The native Wayland window under a headless sway without XWayland, under weston
// (libdecor_test.cpp) and under the two big desktops' compositors, GNOME's mutter and
// KDE's kwin (desktop_session.hpp): every scenario of window_scenarios.cpp; what sway
// knows of the window, key repeat, and the choice between the native window and the X11
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_session.hpp"
#include "expected_screen.hpp"
#include "steps.hpp"
#include "wayland_config.hpp"
#include "wayland_session.hpp"
#include "weston_session.hpp"

namespace e2e {

const std::vector<SessionKind>& session_kinds() {
  static const std::vector<SessionKind> kinds = {sway_kind(), weston_kind(), gnome_kind(),
                                                 kde_kind()};
  return kinds;
}

namespace {

class SwayWindow : public SessionTest<> {};

// A native xdg-shell client with the desktop entry's app id, floated at its fixed size
// by the tiling compositor.
TEST_P(SwayWindow, OpensNativelyFloatingAtItsSize) {
  ASSERT_TRUE(wait_for_count_prompt(session()));
  const nlohmann::json& view = session_as<WaylandSession>().view();
  EXPECT_EQ(view.value("shell", ""), "xdg_shell");
  EXPECT_EQ(view.value("app_id", ""), kAppId);
  EXPECT_EQ(view.value("type", ""), "floating_con") << "min = max size makes sway float it";
}

// A held key repeats at the compositor's rate after its delay (sway: 25 per second
// after 600 ms), and stops with its release.
TEST_P(SwayWindow, AHeldKeyRepeatsUntilReleased) {
  ASSERT_TRUE(session().wait_until_window_matches(expected::count_prompt()));
  session_as<WaylandSession>().keyboard().hold("1");
  std::this_thread::sleep_for(900ms);
  session_as<WaylandSession>().keyboard().release("1");
  // The entry takes a whole number of up to 39 digits, so every repeat shows.
  std::optional<int> shown;
  ASSERT_TRUE(wait_until(
      "the prompt to show only ones",
      [&] {
        if (const std::optional<RgbImage> window = session().capture()) {
          for (int n = 1; n <= 39 && !shown; ++n) {
            if (window_difference(expected::count_prompt(std::string(n, '1')), *window).empty())
              shown = n;
          }
        }
        return shown.has_value();
      },
      5s, 0ms));
  testing::Test::RecordProperty("ones_after_900_ms", *shown);
  // One press, then about (900 - 600) / 40 repeats: a margin for a loaded machine.
  EXPECT_GE(*shown, 3);
  EXPECT_LE(*shown, 12);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(session().wait_until_window_matches(expected::count_prompt(std::string(*shown, '1'))))
      << "the key went on repeating after its release";
}

INSTANTIATE_TEST_SUITE_P(Sway, SwayWindow, only_on(sway_kind()), session_name<NoCase>);

// ---- Which window ------------------------------------------------------------------

// Where no compositor answers on WAYLAND_DISPLAY, or SDL_VIDEODRIVER=x11 asks for it, the
// program opens its X11 window instead, and shows the count prompt there.
TEST(HostChoice, TheX11WindowWhereNoCompositorAnswersOrX11IsAskedFor) {
  const Sway sway;
  struct Case {
    const char* what;
    std::vector<std::string> environment;
  } cases[] = {{"WAYLAND_DISPLAY names no compositor",
                {"XDG_RUNTIME_DIR=" + sway.runtime_dir().string(), "WAYLAND_DISPLAY=wayland-none"}},
               {"SDL_VIDEODRIVER=x11 beside a compositor", [&] {
                  std::vector<std::string> env = sway.client_environment();
                  env.emplace_back("SDL_VIDEODRIVER=x11");
                  return env;
                }()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCommand command = native_program();
    command.environment = c.environment;
    const auto session = start_session(x11_kind(command));
    ASSERT_TRUE(session->wait_for_window(kHangGuard));
    EXPECT_TRUE(session->wait_until_window_matches(expected::count_prompt()));
    const std::optional<nlohmann::json> tree = sway.tree();
    ASSERT_TRUE(tree);
    EXPECT_FALSE(find_view(*tree, session->program().pid())) << "a window in the compositor too";
  }
}

}  // namespace
}  // namespace e2e
