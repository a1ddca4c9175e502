// The native Wayland window's figures on a private headless sway (60 Hz frame clock,
// pixman renderer), as a user meets the window: start-up to the count prompt, a key's
// echo, and the CPU the program takes at the prompt; then the same for the X11 window
// through sway's XWayland, for comparison on the same compositor, and for the native
// window under GNOME's mutter and KDE's kwin, nested in an Xvfb, where they are installed.
//
//   wayland_figures [--starts N] [--digits N]
//
// The pixels are read back with grim, which captures the compositor's next output frame
// (under mutter and kwin, from their output window on the Xvfb): a time is that of the
// first capture that showed the change, so it holds the frame the compositor took to show
// it, and up to one more frame of looking.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "desktop_session.hpp"
#include "expected_screen.hpp"
#include "figures.hpp"
#include "process_stats.hpp"
#include "wayland_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCannotMeasure = 2;
constexpr auto kHangGuard = 10s;
constexpr auto kPromptSettle = 500ms;
constexpr auto kPromptWatch = 3s;

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Captures until the window, where it was found, shows `want`; the moment the first such
// capture returned.
template <typename Session>
Clock::time_point shown_at(Session& session, const expected::Picture& want) {
  const auto deadline = Clock::now() + kHangGuard;
  for (;;) {
    const std::optional<e2e::RgbImage> window = session.capture();
    const auto now = Clock::now();
    if (window && e2e::window_difference(want, *window).empty()) return now;
    if (now >= deadline) throw bench::CannotMeasure("the window never showed what was awaited");
  }
}

std::string ms(const bench::Summary& s) {
  char text[96];
  std::snprintf(text, sizeof text, "median %.1f ms, p95 %.1f ms (%zu)", s.median, s.p95, s.count);
  return text;
}

bool parse(int argc, char** argv, int& starts, int& digits) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i], value = argv[i + 1];
    int* target = option == "--starts" ? &starts : option == "--digits" ? &digits : nullptr;
    if (target == nullptr) return false;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), *target);
    if (error != std::errc() || end != value.data() + value.size() || *target < 1) return false;
  }
  return argc % 2 == 1;
}

struct Measured {
  std::vector<double> start_ms, echo_ms, capture_ms;
  double cpu_percent = 0;
};

// The program `starts` times from its spawn to its count prompt, then `digits` keys and
// their echoes in one more run, the CPU at its prompt measured before them. `start()`
// makes a session.
template <typename Start>
Measured measure(const Start& start, int starts, int digits) {
  Measured m;
  for (int i = 0; i < starts; ++i) {
    auto session = start();
    // The session looks for the window again while the compositor still places it.
    if (!session->wait_for_window(kHangGuard) ||
        !session->wait_until_window_matches(expected::count_prompt(), kHangGuard)) {
      throw bench::CannotMeasure("no count prompt in the window");
    }
    m.start_ms.push_back(milliseconds(Clock::now() - session->program().started()));
  }

  auto session = start();
  if (!session->wait_for_window(kHangGuard) ||
      !session->wait_until_window_matches(expected::count_prompt(), kHangGuard)) {
    throw bench::CannotMeasure("no count prompt in the window");
  }
  std::this_thread::sleep_for(kPromptSettle);
  const bench::ProcessStats stats(session->program().pid());
  const double before = stats.scheduler_seconds();
  const auto watch_start = Clock::now();
  std::this_thread::sleep_for(kPromptWatch);
  m.cpu_percent = 100 * (stats.scheduler_seconds() - before) /
                  std::chrono::duration<double>(Clock::now() - watch_start).count();

  for (int i = 0; i < digits; ++i) {
    const auto asked = Clock::now();
    shown_at(*session, expected::count_prompt());  // nothing changes: one capture
    m.capture_ms.push_back(milliseconds(Clock::now() - asked));
    const auto pressed = Clock::now();
    session->key("5");
    m.echo_ms.push_back(milliseconds(shown_at(*session, expected::count_prompt("5")) - pressed));
    session->key("BackSpace");
    shown_at(*session, expected::count_prompt());
  }
  return m;
}

std::string percent(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %% of one core", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 10, digits = 40;
  if (!parse(argc, argv, starts, digits)) {
    std::cerr << "usage: wayland_figures [--starts N] [--digits N]\n";
    return kCannotMeasure;
  }
  try {
    using Client = e2e::WaylandSession::Client;
    using Desktop = e2e::Desktop;
    const auto on_sway = [](Client client) {
      return [client] { return std::make_unique<e2e::WaylandSession>("us", client); };
    };
    const auto on_desktop = [](Desktop desktop) {
      return [desktop] { return std::make_unique<e2e::DesktopSession>(desktop); };
    };
    struct Run {
      const char* how;
      std::function<Measured(int, int)> measure;
      bool required;  // the native window on sway; the others need what may be missing
      std::optional<std::string> missing;
    };
    const Run runs[] = {
        {"sway, native", [&](int s, int d) { return measure(on_sway(Client::native), s, d); }, true,
         std::nullopt},
        {"sway, X11 via XWayland",
         [&](int s, int d) { return measure(on_sway(Client::through_xwayland), s, d); }, false,
         std::nullopt},
        {"mutter, native", [&](int s, int d) { return measure(on_desktop(Desktop::gnome), s, d); },
         false, e2e::desktop_missing(Desktop::gnome)},
        {"kwin, native", [&](int s, int d) { return measure(on_desktop(Desktop::kde), s, d); },
         false, e2e::desktop_missing(Desktop::kde)},
    };
    std::vector<bench::Figure> figures;
    for (const Run& run : runs) {
      const std::string on = std::string(" (") + run.how + ")";
      if (run.missing) {
        figures.push_back({"the figures" + on, "not measured: " + *run.missing, "", std::nullopt});
        continue;
      }
      std::cerr << run.how << ": " << starts << " starts and " << digits << " digits ...\n";
      Measured m;
      try {
        m = run.measure(starts, digits);
      } catch (const std::exception& e) {
        // sway's XWayland (Debian package xwayland) may be missing; the native figures
        // on sway must stand.
        if (run.required) throw;
        figures.push_back(
            {"the figures" + on, std::string("not measured: ") + e.what(), "", std::nullopt});
        continue;
      }
      figures.push_back({"start-up to the count prompt" + on, ms(bench::summarise(m.start_ms)), "",
                         std::nullopt});
      figures.push_back({"key press to visible echo at the count prompt" + on,
                         ms(bench::summarise(m.echo_ms)), "", std::nullopt});
      figures.push_back({"one capture of the unchanged window" + on,
                         ms(bench::summarise(m.capture_ms)), "", std::nullopt});
      figures.push_back({"CPU at the count prompt" + on, percent(m.cpu_percent), "", std::nullopt});
    }
    bench::print_table(std::cout, figures);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "wayland_figures: cannot measure: " << e.what() << '\n';
    return kCannotMeasure;
  }
}
