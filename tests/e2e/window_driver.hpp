#pragma once
// The window tests' harness: what the scenarios (steps.hpp, window_scenarios.cpp) need of
// a running program and its window, the kinds of session that provide it, and the one way
// a test starts one.
//
// - A session is the real program on a display of its own, typed at and read back as a
//   user meets it: ProgramSession (a private Xvfb: the X11 window, and the Windows build
//   under Wine), WaylandSession (headless sway), WestonSession, DesktopSession (GNOME's
//   mutter, KDE's kwin). A SessionKind starts one, with its setup (a command, a
//   compositor's configuration, an environment) bound in: x11_kind(), sway_kind(), ...
// - Starting: every test takes its session from the fixture SessionTest<Case>, which
//   starts it on the case's keyboard and has its window up before the body runs (or skips
//   the test with one line where the kind cannot run here). A test that must own its
//   session (it starts several in a row, acts before the window is up, or looks for the
//   window its own way) takes it from start_session(kind); nothing else constructs one.
// - Waiting: every wait is wait_until (wait.hpp), under a hang guard, paced, naming what
//   it waited for when it gives up.
// - The program's process: Program (program.hpp) starts it, the one place that does, and
//   its destructor is the one check for a sanitizer report on its stderr, whichever
//   session ran it.
// - Keys: a display held up for a moment hands over the keys typed meanwhile at once, and
//   a full key queue loses keys by design; a scenario that types more than the queue
//   holds types it in runs that fit, each echo awaited (type_count in steps.hpp).
//
// A new kind of session (another display server or compositor, another build of the
// program) plugs in with two pieces: a class that implements WindowDriver, with checks
// only its own display can make as members of its own, and a SessionKind that starts it,
// listed by the test binary's session_kinds(). Every scenario of window_scenarios.cpp
// then runs on it unchanged; a test of its own is `class MyCheck : public SessionTest<> {}`
// instantiated with only_on(my_kind()).
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "expected_screen.hpp"
#include "program.hpp"
#include "rgb_image.hpp"

namespace e2e {

// A typist's pace between two characters.
inline constexpr int kTypingDelayMs = 12;

// The keyboard the user types on: its xkb layout, as a compositor's keyboard takes it, and
// whether its keypad's decimal key types a comma with Num Lock on (German and many other
// layouts) rather than a point. An X server keeps its US keymap and gets the keypad's
// comma alone (with_keypad_comma).
struct Keyboard {
  const char* name;  // in test names
  const char* layout;
  bool keypad_comma;
};
inline constexpr Keyboard kUsKeyboard{"US", "us", false};
inline constexpr Keyboard kGermanKeyboard{"German", "de", true};

class WindowDriver {
 public:
  virtual ~WindowDriver() = default;

  // Finds the program's window and gives it the keyboard.
  virtual testing::AssertionResult wait_for_window(std::chrono::milliseconds hang_guard) = 0;
  // The window's size in pixels and its caption, as the user's desktop shows them.
  virtual testing::AssertionResult window_is(int width, int height, std::string_view caption) = 0;

  // Real key presses: characters as typed, `delay_ms` apart (0: as fast as the keyboard
  // goes), with Shift where the case needs it; single keys by keysym name ("Return",
  // "BackSpace", "space", "F1", "ctrl+a", ...); and keys by keysym name in one go, `delay_ms`
  // apart: with no delay they come faster than the program takes them.
  virtual void type(std::string_view text, int delay_ms = kTypingDelayMs) = 0;
  virtual void key(std::string_view keysym) = 0;
  virtual void keys(const std::vector<std::string>& keysyms, int delay_ms = 0) = 0;

  // The window's pixels as the display shows them; nothing while they cannot be read.
  virtual std::optional<RgbImage> capture() = 0;
  // Polls the window until it shows exactly `want`; a window refreshes on its own
  // schedule, so this waits rather than reading once.
  virtual testing::AssertionResult wait_until_window_matches(
      const expected::Picture& want, std::chrono::milliseconds hang_guard = kHangGuard) = 0;

  // The close button, as the user clicks it.
  virtual void close_window() = 0;
  // The display server or compositor goes away under the running program.
  virtual void lose_display() = 0;

  // The program's process: the Linux binary, or the Windows one's Wine process (a kind
  // whose program runs elsewhere, in a VM, has none here: the scenarios that need one
  // are left out on it).
  virtual Program& program() = 0;
  virtual bool program_running() { return program().running(); }
  // The exit code is `expected`, and nothing went wrong on the program's way out (a
  // sanitizer report, say); a failure once the program still runs after `hang_guard`.
  virtual testing::AssertionResult wait_for_exit_code(
      int expected, std::chrono::milliseconds hang_guard = kHangGuard) {
    return program().wait_for_exit_code(expected, hang_guard);
  }

 protected:
  // What a wait_until_window_matches does: looks at capture() until it shows `want`, each
  // pixel a block of `scale` device pixels each way, running `between` (a pause, or a
  // look for where the window went) from one look to the next. A failure tells the last
  // look's difference and whether the program had exited meanwhile.
  testing::AssertionResult poll_until_shown(const expected::Picture& want, int scale,
                                            std::chrono::milliseconds hang_guard,
                                            const std::function<void()>& between = {});
};

// A kind of session: how one is started for a keyboard (the program running, its window
// not yet looked for), and what it takes.
struct SessionKind {
  const char* name;  // in test names: "X11", "Wine", "Sway"
  std::function<std::unique_ptr<WindowDriver>(const Keyboard& keyboard)> start;
  std::chrono::milliseconds window_guard = kHangGuard;  // for its window to appear
  std::chrono::milliseconds close_guard = 500ms;        // from the close button to the exit
  // Why the scenarios that take the display away are left out; none: they run.
  const char* display_not_lost_because = nullptr;
  // Why the scenario of keys typed ahead into a full key queue is left out; none: it runs.
  const char* full_queue_unseen_because = nullptr;
  // Why the scenarios that end the program through its close button, or watch its
  // process from here, are left out; none: they run.
  const char* no_close_button_because = nullptr;
  // Why this kind cannot run on this machine (what is missing, in one line), or nothing
  // where it can: its tests are skipped with that line. None: it always can.
  std::function<std::optional<std::string>()> missing = {};
};

inline void PrintTo(const SessionKind& kind, std::ostream* os) { *os << kind.name; }

// Why a session of `kind` cannot run on this machine (what is missing, in one line);
// nothing where it can.
inline std::optional<std::string> cannot_run(const SessionKind& kind) {
  return kind.missing ? kind.missing() : std::nullopt;
}

// The one way to start a session: SessionTest starts every test's, and this starts it for
// a test that must own its session (one that starts several in a row, acts before the
// window is up, or looks for it in a way of its own): a session of `kind` on `keyboard`,
// the program running, its window not yet looked for, as the class the kind makes
// (ProgramSession, WaylandSession, ...) for the checks only its display can make.
template <typename Session = WindowDriver>
std::unique_ptr<Session> start_session(const SessionKind& kind,
                                       const Keyboard& keyboard = kUsKeyboard) {
  std::unique_ptr<WindowDriver> started = kind.start(keyboard);
  if (dynamic_cast<Session*>(started.get()) == nullptr) {
    throw std::logic_error(std::string("a session of kind ") + kind.name +
                           " is not of the class asked for");
  }
  return std::unique_ptr<Session>(static_cast<Session*>(started.release()));
}

// The kinds this test binary runs the scenarios of window_scenarios.cpp on: each binary
// that holds them defines it.
const std::vector<SessionKind>& session_kinds();

// The parameter of a fixture whose tests take none.
struct NoCase {
  const char* name = "";
};
inline void PrintTo(const NoCase&, std::ostream* os) { *os << "no case"; }

// The fixture of the window tests: a session of the test's kind whose window is up before
// the test body runs, or a test skipped with one line where the kind cannot run here;
// `Case` is the test's parameter. A test that must own its session uses start_session.
// A case with a `keyboard` member starts the session on that keyboard, every other on
// the US one.
template <typename Case = NoCase>
class SessionTest : public testing::TestWithParam<std::tuple<SessionKind, Case>> {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = cannot_run(kind())) GTEST_SKIP() << *why;
    Keyboard keyboard = kUsKeyboard;
    if constexpr (requires(const Case& c) { c.keyboard; }) keyboard = param().keyboard;
    session_ = start_session(kind(), keyboard);
    ASSERT_TRUE(session_->wait_for_window(kind().window_guard));
  }

  const SessionKind& kind() const { return std::get<0>(this->GetParam()); }
  const Case& param() const { return std::get<1>(this->GetParam()); }
  WindowDriver& session() { return *session_; }
  // The session as its own class, for the checks only its display can make.
  template <typename Session>
  Session& session_as() {
    return dynamic_cast<Session&>(*session_);
  }

 private:
  std::unique_ptr<WindowDriver> session_;
};

// Every kind of this binary with every case; one kind with every case.
template <typename Case, std::size_t N>
auto on_every_session(const Case (&cases)[N]) {
  return testing::Combine(testing::ValuesIn(session_kinds()), testing::ValuesIn(cases));
}
inline auto on_every_session() {
  return testing::Combine(testing::ValuesIn(session_kinds()), testing::Values(NoCase{}));
}
template <typename Case, std::size_t N>
auto only_on(const SessionKind& kind, const Case (&cases)[N]) {
  return testing::Combine(testing::Values(kind), testing::ValuesIn(cases));
}
inline auto only_on(const SessionKind& kind) {
  return testing::Combine(testing::Values(kind), testing::Values(NoCase{}));
}

// "X11", or "X11_Seven_q" for a case named "Seven_q".
template <typename Case>
std::string session_name(const testing::TestParamInfo<std::tuple<SessionKind, Case>>& info) {
  const std::string name = std::get<1>(info.param).name;
  return std::string(std::get<0>(info.param).name) + (name.empty() ? "" : "_" + name);
}

}  // namespace e2e
