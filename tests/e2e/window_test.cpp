// The X11 window: every scenario of window_scenarios.cpp on it, what only an X server
// shows of it (its size hints, the close button's protocol), and starting with no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_session.hpp"
#include "steps.hpp"

namespace e2e {

const std::vector<SessionKind>& session_kinds() {
  static const std::vector<SessionKind> kinds = {x11_kind()};
  return kinds;
}

namespace {

// Fixed in size for a window manager, and closable through WM_DELETE_WINDOW: without it
// a window manager would kill the client instead.
class X11Window : public SessionTest<> {};

TEST_P(X11Window, IsFixedInSizeAndTakesTheCloseButtonsMessage) {
  ProgramSession& session = session_as<ProgramSession>();
  ASSERT_TRUE(wait_for_count_prompt(session));
  const std::optional<SizeHints> hints = session.x().normal_hints(session.window());
  ASSERT_TRUE(hints) << "no WM_NORMAL_HINTS: a window manager may resize the window";
  EXPECT_TRUE(hints->has_min && hints->has_max);
  EXPECT_EQ(hints->min_width, 640);
  EXPECT_EQ(hints->min_height, 480);
  EXPECT_EQ(hints->max_width, 640);
  EXPECT_EQ(hints->max_height, 480);
  EXPECT_TRUE(session.x().supports_delete_window(session.window()))
      << "WM_PROTOCOLS lacks WM_DELETE_WINDOW";
}

INSTANTIATE_TEST_SUITE_P(X11, X11Window, only_on(x11_kind()), session_name<NoCase>);

TEST(WindowWithoutDisplay, ReportsOnStderrAndExits1) {
  struct Case {
    const char* name;
    std::optional<std::string> display;
  };
  const Case cases[] = {{"DISPLAY unset", std::nullopt},
                        {"no server on DISPLAY", unused_display()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.display);
    const std::optional<int> code = program.wait_for_exit(10s);
    ASSERT_TRUE(code) << "the program did not exit";
    EXPECT_EQ(*code, 1);
    const std::string err = program.stderr_text();
    EXPECT_NE(err.find("could not be opened"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "want exactly one line:\n" << err;
  }
}

}  // namespace
}  // namespace e2e
