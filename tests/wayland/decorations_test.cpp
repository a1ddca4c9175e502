// The title bar the compositor asks for, under a headless sway: sway's own where it
// draws the decorations (its default), libdecor's where a window rule leaves them to the
// client (`border csd`), and none where libdecor has no drawing plugin. Whichever it
// is, the content stays 640 x 480, keys reach it and the close button ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expected_screen.hpp"
#include "wayland_session.hpp"

namespace e2e {
namespace {

// The window's app id is the build's (E2E_APP_ID).
constexpr char kClientSideRule[] = "for_window [app_id=\"" E2E_APP_ID "\"] border csd\n";
// libdecor's title bar, above the content.
constexpr int kTitleBarHeight = 24;

struct DecorationCase {
  const char* name;
  const char* sway_config;
  std::vector<std::string> environment;
  const char* border;   // sway's border mode for the window
  int title_bar;        // the client's title bar's height; 0: the client draws none
  bool close_by_click;  // the client's close button; else the compositor's close request
  int output_scale = 1;
};

void PrintTo(const DecorationCase& c, std::ostream* os) { *os << c.name; }

const DecorationCase kCases[] = {
    {"ServerSide", "", {}, "normal", 0, false},
    {"ClientSide", kClientSideRule, {}, "csd", kTitleBarHeight, true},
    {"ClientSideAtScale2", kClientSideRule, {}, "csd", kTitleBarHeight, true, 2},
    {"ClientSideWithoutLibdecorsPlugin",
     kClientSideRule,
     {"LIBDECOR_PLUGIN_DIR=/nonexistent"},
     "csd",
     0,
     false},
};

// The program's view in sway's tree once `settled` holds for it. The window that first
// shows may be replaced by one drawn by the client, so its first view does not count.
std::optional<nlohmann::json> wait_for_view(
    WaylandSession& session, const std::function<bool(const nlohmann::json&)>& settled) {
  std::optional<nlohmann::json> found;
  wait_until(
      "the program's view to settle in sway's tree",
      [&] {
        const std::optional<nlohmann::json> tree = session.sway().tree();
        std::optional<nlohmann::json> view =
            tree ? find_view(*tree, session.program().pid()) : std::nullopt;
        if (view && view->value("visible", false) && settled(*view)) found = std::move(view);
        return found.has_value();
      },
      kHangGuard, 10ms);
  return found;
}

// Looks at `area` of the layout until it shows `want` (each look a run of grim, no pause
// between them).
testing::AssertionResult wait_until_area_matches(WaylandSession& session, const ScreenRect& area,
                                                 const expected::Picture& want) {
  std::string difference = "the window could not be read";
  testing::AssertionResult shown = wait_until(
      "the window's content to show the picture",
      [&] {
        const std::optional<RgbImage> content = session.capture(area);
        if (content) difference = window_difference(want, *content, session.output_scale());
        return content && difference.empty();
      },
      kHangGuard, 0ms);
  if (!shown) shown << "; last look: " << difference;
  return shown;
}

class Decorations : public testing::TestWithParam<DecorationCase> {};

TEST_P(Decorations, FollowTheCompositorsAnswerAroundTheSameContent) {
  const DecorationCase& c = GetParam();
  const auto started = start_session<WaylandSession>(sway_kind({.sway_config = c.sway_config,
                                                                .environment = c.environment,
                                                                .output_scale = c.output_scale,
                                                                .pointer = c.close_by_click}));
  WaylandSession& session = *started;
  const int title_bar = c.title_bar;
  const std::optional<nlohmann::json> view = wait_for_view(session, [&](const nlohmann::json& v) {
    return v.value("border", "") == c.border &&
           v["window_rect"].value("height", 0) == 480 + title_bar;
  });
  ASSERT_TRUE(view) << "no window with border " << c.border << " and a window " << 480 + title_bar
                    << " high; the program's stderr:\n"
                    << session.program().stderr_text();
  const nlohmann::json& rect = (*view)["rect"];
  const nlohmann::json& window = (*view)["window_rect"];
  EXPECT_EQ(window.value("width", 0), 640);
  // sway's title bar is drawn where the compositor draws the decorations, and only there.
  EXPECT_EQ((*view)["deco_rect"].value("height", 0) > 0, std::string(c.border) == "normal");

  // The content: the window's last 480 rows, below the client's title bar if it has one.
  const ScreenRect content{rect.value("x", 0) + window.value("x", 0),
                           rect.value("y", 0) + window.value("y", 0) + title_bar, 640, 480};
  ASSERT_TRUE(wait_until_area_matches(session, content, expected::count_prompt()));
  if (title_bar > 0) {
    // The title bar: none of its pixels the desktop's (but for its rounded corners).
    const std::optional<RgbImage> desktop = session.capture({0, 710, 1, 1});
    const std::optional<RgbImage> bar =
        session.capture({content.x + 8, content.y - title_bar, content.width - 16, title_bar});
    ASSERT_TRUE(desktop && bar);
    EXPECT_EQ(std::count(bar->pixels.begin(), bar->pixels.end(), desktop->pixels[0]), 0)
        << "the title bar shows the desktop through it";
  }

  // Keys reach the window the compositor shows, whichever surface that is.
  session.type("7");
  ASSERT_TRUE(wait_until_area_matches(session, content, expected::count_prompt("7")));

  if (c.close_by_click) {
    // The close button: the last on the right of the title bar.
    session.click(content.x + content.width - 17, content.y - title_bar / 2);
  } else {
    session.close_window();
  }
  EXPECT_TRUE(session.wait_for_exit_code(0));
}

std::string case_name(const testing::TestParamInfo<DecorationCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, Decorations, testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace e2e
