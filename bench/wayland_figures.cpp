// The native Wayland window's figures on a private headless sway (60 Hz frame clock,
// pixman renderer), as a user meets the window: start-up to the count prompt, a key's
// echo, "q" after seconds of the still pattern, and the CPU the program takes at the
// prompt and at the still pattern; then the same for the X11 window through sway's
// XWayland, for comparison on the same compositor, and for the native window under GNOME's
// mutter and KDE's kwin, nested in an Xvfb, where they are installed.
//
//   wayland_figures [--starts N] [--still-starts N] [--digits N]
//
// Exits 0 when every figure meets its target, 1 when one misses, 2 when something
// could not be measured.
//
// The pixels are read back with grim, which captures the compositor's next output frame
// (under mutter and kwin, from their output window on the Xvfb): a time is that of the
// first capture that showed the change, so it holds the frame the compositor took to show
// it, and up to one more frame of looking.
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "count_options.hpp"
#include "cpu_watch.hpp"
#include "desktop_session.hpp"
#include "expected_screen.hpp"
#include "figures.hpp"
#include "wayland_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMissed = 1;
constexpr int kCannotMeasure = 2;
constexpr auto kHangGuard = 10s;
constexpr auto kPromptSettle = 500ms;  // start-up work done before the prompt's CPU is read
constexpr auto kStillSettle = 1s;
constexpr auto kCpuWatch = 3s;

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Captures until the window, where it was found, shows `want`; the moment the first such
// capture returned.
Clock::time_point shown_at(e2e::WindowDriver& session, const expected::Picture& want) {
  Clock::time_point at;
  const testing::AssertionResult shown = e2e::wait_until(
      "the window to show what was awaited",
      [&] {
        const std::optional<e2e::RgbImage> window = session.capture();
        at = Clock::now();
        return window && e2e::window_difference(want, *window).empty();
      },
      kHangGuard, 0ms);
  if (!shown) throw bench::CannotMeasure(shown.message());
  return at;
}

void wait_for_count_prompt(e2e::WindowDriver& session) {
  // The session looks for the window again while the compositor still places it.
  if (!session.wait_for_window(kHangGuard) ||
      !session.wait_until_window_matches(expected::count_prompt(), kHangGuard)) {
    throw bench::CannotMeasure("no count prompt in the window");
  }
}

// The program `starts` times from its spawn to its count prompt, the first `still` of
// them on to the still pattern for 7 colours, watched, then "q"; then `digits` keys and
// their echoes in one more run, the CPU at its prompt measured before them.
// Each start is a new session of `kind`.
bench::CompositorSamples measure(const e2e::SessionKind& kind, int starts, int still, int digits) {
  bench::CompositorSamples m;
  const expected::Picture pattern = expected::auto_frame(7.0f);
  for (int i = 0; i < starts; ++i) {
    const std::unique_ptr<e2e::WindowDriver> started = e2e::start_session(kind);
    e2e::WindowDriver& session = *started;
    wait_for_count_prompt(session);
    m.start_to_prompt_ms.push_back(milliseconds(Clock::now() - session.program().started()));
    if (i >= still) continue;
    session.type("7");
    session.key("Return");
    shown_at(session, pattern);
    std::this_thread::sleep_for(kStillSettle);
    m.still_cpu.push_back(bench::watch_cpu(session.program().pid(), kCpuWatch));
    const auto pressed = Clock::now();
    session.key("q");
    m.q_after_still_ms.push_back(
        milliseconds(shown_at(session, expected::end_prompt(pattern)) - pressed));
  }

  const std::unique_ptr<e2e::WindowDriver> started = e2e::start_session(kind);
  e2e::WindowDriver& session = *started;
  wait_for_count_prompt(session);
  std::this_thread::sleep_for(kPromptSettle);
  m.prompt_cpu = bench::watch_cpu(session.program().pid(), kCpuWatch);

  for (int i = 0; i < digits; ++i) {
    const auto asked = Clock::now();
    shown_at(session, expected::count_prompt());  // nothing changes: one capture
    m.capture_ms.push_back(milliseconds(Clock::now() - asked));
    const auto pressed = Clock::now();
    session.key("5");
    m.digit_echo_ms.push_back(
        milliseconds(shown_at(session, expected::count_prompt("5")) - pressed));
    session.key("BackSpace");
    shown_at(session, expected::count_prompt());
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 10, still = 3, digits = 40;
  const std::vector<bench::CountOption> options = {
      {"--starts", &starts}, {"--still-starts", &still}, {"--digits", &digits}};
  if (!bench::parse_counts(argc, argv, options) || still > starts) {
    std::cerr << "usage: wayland_figures " << bench::usage_of(options)
              << " (still-starts at most starts)\n";
    return kCannotMeasure;
  }
  try {
    using Client = e2e::WaylandSession::Client;
    struct Run {
      const char* how;
      e2e::SessionKind kind;
      bool required;  // the native window on sway; the others need what may be missing
      // Judged by the targets, or shown beside sway's: the nested desktops' output is
      // read from an X window, faster than a compositor's frame, and their start maps
      // the window later than headless sway does.
      bool judged;
    };
    const Run runs[] = {
        {"sway, native", e2e::sway_kind(), true, true},
        {"sway, xwayland", e2e::sway_kind({}, Client::through_xwayland), false, true},
        {"mutter, native", e2e::gnome_kind(), false, false},
        {"kwin, native", e2e::kde_kind(), false, false},
    };
    std::vector<bench::Figure> figures;
    for (const Run& run : runs) {
      const std::string on = std::string(" (") + run.how + ")";
      if (const std::optional<std::string> missing = e2e::cannot_run(run.kind)) {
        figures.push_back({"the figures" + on, "not measured: " + *missing, "", std::nullopt});
        continue;
      }
      std::cerr << run.how << ": " << starts << " starts (" << still
                << " of them watching the still pattern) and " << digits << " digits ...\n";
      bench::CompositorSamples m;
      try {
        m = measure(run.kind, starts, still, digits);
      } catch (const std::exception& e) {
        // sway's XWayland (Debian package xwayland) may be missing; the native figures on
        // sway must stand.
        if (run.required) throw;
        figures.push_back(
            {"the figures" + on, std::string("not measured: ") + e.what(), "", std::nullopt});
        continue;
      }
      std::vector<bench::Figure> measured = bench::compositor_figures(m, on);
      if (!run.judged) {
        for (bench::Figure& figure : measured) {
          figure.target.clear();
          figure.met.reset();
        }
      }
      figures.insert(figures.end(), measured.begin(), measured.end());
    }
    bench::print_table(std::cout, figures);
    const bool met = bench::all_met(figures);
    std::cout << (met ? "All figures met their targets.\n"
                      : "Some figures MISSED their targets.\n");
    return met ? 0 : kMissed;
  } catch (const std::exception& e) {
    std::cerr << "wayland_figures: cannot measure: " << e.what() << '\n';
    return kCannotMeasure;
  }
}
