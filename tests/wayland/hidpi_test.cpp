// The native Wayland window on a HiDPI output of a headless sway: still 640 x 480 in the
// compositor's layout, and each of its pixels a whole block of device pixels of its
// palette colour, read back at the output's device resolution. At the scale the window
// opens at, after the output's scale changes under a still picture, and through the
// protocol it speaks (the buffer it attaches and how it says its scale).
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

#include "desktop_session.hpp"
#include "expected_screen.hpp"
#include "steps.hpp"
#include "wayland_session.hpp"

namespace e2e {
namespace {

// sway with its output at scale 2; the program writes its protocol trace to stderr.
SessionKind sway_at_scale_2() {
  SessionKind kind =
      sway_kind({.sway_config = "", .environment = {"WAYLAND_DEBUG=1"}, .output_scale = 2});
  kind.name = "SwayAtScale2";
  return kind;
}

// The program's protocol trace (WAYLAND_DEBUG) shows, after its first `from` characters,
// a buffer of `width` x `height` and then the surface told its size by `said` (a regex).
testing::AssertionResult wait_for_buffer(Program& program, int width, int height,
                                         const std::string& said, std::size_t from) {
  const std::string size =
      std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(width * 4);
  // libwayland names objects interface@id, from 1.22 on interface#id.
  const std::regex buffer(R"(create_buffer\(new id wl_buffer[@#]\d+, 0, )" + size + R"(, 1\))");
  const std::regex sized(said);
  testing::AssertionResult traced = wait_until(
      "the buffer and its size in the protocol trace",
      [&] {
        const std::string trace = program.stderr_text();
        std::smatch made;
        if (from > trace.size()) return false;
        const auto start = trace.begin() + static_cast<std::ptrdiff_t>(from);
        return std::regex_search(start, trace.end(), made, buffer) &&
               std::regex_search(made.suffix().first, trace.end(), sized);
      },
      kHangGuard, 10ms);
  if (traced) return traced;
  // The buffers and sizes the trace does show.
  std::string shown;
  const std::string trace = program.stderr_text();
  const std::regex lines(R"([^\n]*(create_buffer|set_buffer_scale|set_destination)[^\n]*)");
  for (auto line = std::sregex_iterator(trace.begin(), trace.end(), lines);
       line != std::sregex_iterator(); ++line) {
    shown += "\n  " + line->str();
  }
  return traced << ": no buffer of " << size << " followed by " << said
                << " in the protocol trace; it shows:" << shown;
}

// A buffer of 640 x 480 pixels at `scale`, said to be at that scale by the buffer scale
// or by a viewport of 640 x 480 in the layout.
testing::AssertionResult wait_for_buffer_at_scale(WaylandSession& session, int scale,
                                                  std::size_t from) {
  return wait_for_buffer(
      session.program(), 640 * scale, 480 * scale,
      R"(set_buffer_scale\()" + std::to_string(scale) + R"(\)|set_destination\(640, 480\))", from);
}

class HiDpiWindow : public SessionTest<> {};

TEST_P(HiDpiWindow, OpensAt640x480InTheLayoutWithEachPixelA2x2Block) {
  check_opens_unscaled_with_the_count_prompt(session());
  EXPECT_TRUE(wait_for_buffer_at_scale(session_as<WaylandSession>(), 2, 0));
}

INSTANTIATE_TEST_SUITE_P(Scale2, HiDpiWindow, only_on(sway_at_scale_2()), session_name<NoCase>);

// The pattern's one-pixel stripes are what smoothing would smear.
class HiDpiPattern : public SessionTest<PatternCase> {};

TEST_P(HiDpiPattern, ShowsStripesAndBarInWholeBlocksThenEndsThroughTheEndPrompt) {
  check_pattern_then_end_prompt(session(), param());
}

INSTANTIATE_TEST_SUITE_P(Scale2, HiDpiPattern, only_on(sway_at_scale_2(), expected::kPatternCases),
                         session_name<PatternCase>);

// The output's scale changes while the picture is still: the window draws it again at the
// new scale on its own, the program drawing nothing new.
TEST(HiDpiFollow, AStillPictureIsDrawnAgainAtEachNewScaleOfTheOutput) {
  const auto started = start_session<WaylandSession>(
      sway_kind({.sway_config = "", .environment = {"WAYLAND_DEBUG=1"}}));
  WaylandSession& session = *started;
  ASSERT_TRUE(session.wait_for_window(kHangGuard));
  ASSERT_TRUE(enter_count(session, "7", 7.0f));
  for (const int scale : {2, 3, 1}) {
    SCOPED_TRACE("output scale " + std::to_string(scale));
    const std::size_t traced_so_far = session.program().stderr_text().size();
    ASSERT_TRUE(session.set_output_scale(scale));
    // sway enlarges a buffer without smoothing too: only the buffer tells who did it.
    EXPECT_TRUE(wait_for_buffer_at_scale(session, scale, traced_so_far));
    EXPECT_TRUE(session.wait_until_window_matches(expected::auto_frame(7.0f)));
    EXPECT_TRUE(session.window_is(640, 480, "Untitled"));
  }
}

// At 150 %, where the compositor offers a fractional scale: blocks of 2 x 2 device pixels,
// the window 854 x 640 in the layout through a viewport (853.3 taken up to a length of
// whole device pixels) and a buffer of those 1281 x 960 device pixels, met one to one.
TEST(HiDpiFractional, At150PercentBlocksOf2ThroughAViewport) {
  const auto started = start_session<WaylandSession>(sway_kind(
      {.sway_config = "output * mode 1920x1080 scale 1.5\n", .environment = {"WAYLAND_DEBUG=1"}}));
  WaylandSession& session = *started;
  ASSERT_TRUE(session.wait_for_window(kHangGuard));
  if (session.program().stderr_text().find("\"wp_fractional_scale_manager_v1\"") ==
      std::string::npos) {
    GTEST_SKIP() << "this sway offers no fractional scale (wp_fractional_scale_v1)";
  }
  EXPECT_TRUE(wait_for_buffer(session.program(), 1281, 960, R"(set_destination\(854, 640\))", 0));
  // sway takes the window's size from the commit with the viewport: looked up anew
  // until it has.
  EXPECT_TRUE(wait_until(
      "sway's view of the window at 854 x 640",
      [&] {
        return session.wait_for_window(kHangGuard) && session.window_is(854, 640, "Untitled");
      },
      kHangGuard, 10ms))
      << "; " << session.window_is(854, 640, "Untitled").message();
}

// The same under kwin at 150 %, which offers the fractional scale, read back at its
// output's device resolution: each pixel a 2 x 2 block, the pattern's stripes unsmeared.
TEST(HiDpiKde, At150PercentEachPixelIsA2x2BlockThroughAViewport) {
  DesktopSetup setup;
  setup.scale = 1.5;
  setup.environment = {"WAYLAND_DEBUG=1"};
  const SessionKind kind = desktop_kind(Desktop::kde, setup);
  if (const std::optional<std::string> why = cannot_run(kind)) GTEST_SKIP() << *why;
  const auto started = start_session(kind);
  WindowDriver& session = *started;
  // kwin 6 (Debian 13) gives its nested output no scale of its own, whatever --scale says:
  // the preferred scales it tells the window (in 120ths) show which kwin this is.
  const auto told = [&](std::string_view scale) {
    return session.program().stderr_text().find("preferred_scale(" + std::string(scale) + ")") !=
           std::string::npos;
  };
  const auto told_150_percent = [&] { return told("180"); };
  if (!wait_until("a preferred scale of 180/120", told_150_percent, 5s, 10ms)) {
    GTEST_SKIP() << "this kwin gives its nested output no scale of 1.5 (no preferred scale of "
                    "180/120 told in 5 s)";
  }
  ASSERT_TRUE(session.wait_for_window(10s));
  EXPECT_TRUE(session.window_is(640, 480, "Untitled"));
  EXPECT_TRUE(wait_for_buffer(session.program(), 1281, 960, R"(set_destination\(854, 640\))", 0));
  ASSERT_TRUE(enter_count(session, "7", 7.0f));
  EXPECT_TRUE(close_and_expect_exit_0(session, "close_to_exit_ms", 2s));
}

}  // namespace
}  // namespace e2e
