// The window matched to the program's desktop entry by the desktops' own compositors:
// the build's desktop entry and icons installed, as the package installs them, into a
// data folder of the session's own (XDG_DATA_DIRS), and the window's app id the entry's
// id. kwin matches a Wayland window to an entry by its app id alone: it names the entry
// and draws the entry's icon in the title bar. mutter leaves the matching to GNOME's
// shell, absent here: the app id it is told is the entry's. (sway's view of the app id:
// wayland_window_test.cpp.) And a second program on the same runtime, under an identity
// of its own, shows that one in its windows and its lines on stderr.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>
//
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/palette.hpp"
#include "desktop_session.hpp"
#include "program_session.hpp"
#include "test_identity.hpp"
#include "wayland_config.hpp"
#include "wayland_session.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The build's desktop entry and icons under `data`/applications and `data`/icons/hicolor,
// where a package puts them under /usr/share; false where the build drew no icons.
bool install_desktop_entry(const fs::path& data) {
  const fs::path packaging = kPackagingDir;
  const std::string entry = std::string(kAppId) + ".desktop";
  if (!fs::exists(packaging / "icons")) return false;
  fs::create_directories(data / "applications");
  fs::copy_file(packaging / entry, data / "applications" / entry);
  fs::create_directories(data / "icons" / "hicolor");
  fs::copy(packaging / "icons", data / "icons" / "hicolor", fs::copy_options::recursive);
  return true;
}

// A session's own data folder, the system's after it (where the compositor finds its own
// data, and hicolor's index.theme), removed with its owner.
class DataFolder {
 public:
  DataFolder() : path_(make_private_dir("desktop-entry-data")) {}
  ~DataFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string variable() const { return "XDG_DATA_DIRS=" + path_.string() + ":/usr/share"; }

 private:
  fs::path path_;
};

// The compositor's output, copied whole at each look, is looked at less often than a
// window.
constexpr std::chrono::milliseconds kOutputPause = 50ms;

// Waits for a line of what the compositor wrote that holds `text`; `line` is then the
// first such line.
testing::AssertionResult wait_for_compositor_line(const DesktopSession& session,
                                                  const std::string& text,
                                                  std::chrono::milliseconds hang_guard,
                                                  std::string& line) {
  return wait_until(
      "a line holding \"" + text + "\" from the compositor",
      [&] {
        const std::string output = session.compositor_output();
        const std::size_t at = output.find(text);
        if (at == std::string::npos) return false;
        const std::size_t start = output.rfind('\n', at) + 1;  // npos + 1: the first line
        line = output.substr(start, output.find('\n', at) - start);
        return true;
      },
      hang_guard, kOutputPause);
}

// `key`=value's value in `line` (up to the next space), or "" where it is not there.
std::string field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find_first_of(" \"\n", from) - from);
}

// What kwin knows of the window of process `pid`, in one line on its stderr, reported by a
// script loaded over its D-Bus interface (org.kde.kwin.Scripting): the window list is
// workspace.windowList() in kwin 6, clientList() in kwin 5.
testing::AssertionResult ask_kwin_about(const DesktopSession& session, const fs::path& dir,
                                        pid_t pid, std::string& report) {
  const fs::path script = dir / "window-report.js";
  const std::string marker = "window-report pid=" + std::to_string(pid);
  std::ofstream(script)
      << "const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
      << "for (let i = 0; i < windows.length; ++i) {\n"
      << "  const w = windows[i];\n"
      << "  if (w.pid !== " << pid << ") continue;\n"
      << "  print('" << marker << " desktopFileName=' + w.desktopFileName + ' resourceClass=' +\n"
      << "        w.resourceClass + ' caption=' + w.caption + ' end');\n"
      << "}\n";
  const auto call = [&](std::vector<std::string> arguments) {
    SpawnOptions options;
    options.argv = {kGdbusPath,     "call",          "--session",  "--dest",
                    "org.kde.KWin", "--object-path", "/Scripting", "--method"};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + session.bus_address()};
    std::string output;
    const int code = run_tool(options, kToolGuard, &output);
    return code == 0 ? std::optional<std::string>() : std::optional<std::string>(output);
  };
  // Loaded, then started with every other script loaded and not yet running.
  if (const auto failed =
          call({"org.kde.kwin.Scripting.loadScript", script.string(), "window-report"})) {
    return testing::AssertionFailure() << "kwin did not load the script: " << *failed;
  }
  if (const auto failed = call({"org.kde.kwin.Scripting.start"})) {
    return testing::AssertionFailure() << "kwin did not start the script: " << *failed;
  }
  testing::AssertionResult reported = wait_for_compositor_line(session, marker + " ", 10s, report);
  if (!reported) {
    reported << "; kwin's script never reported the window; kwin wrote:\n"
             << session.compositor_output();
  }
  return reported;
}

// How many pixels of the title bar's first `width` device pixels, to the left of the
// caption, show palette entry `entry`'s exact colour.
int title_bar_pixels_of(DesktopSession& session, int width, std::size_t entry) {
  const std::optional<Rect> content = session.content();
  const std::optional<RgbImage> output = session.capture_output();
  if (!content || !output) return 0;
  // Breeze's title bar is about 34 pixels high, its icon at its left end.
  constexpr int kTitleBar = 34;
  int count = 0;
  for (int y = std::max(0, content->y - kTitleBar); y < content->y; ++y) {
    for (int x = content->x; x < content->x + width && x < output->width; ++x) {
      if (output->at(x, y) == screen::kDefaultPalette[entry]) ++count;
    }
  }
  return count;
}

// The test owns its session: kwin is given a data folder made for the test, and the test
// is skipped before kwin starts where the build has no icons to install there.
TEST(DesktopEntry, KwinMatchesTheWindowToTheEntryByItsAppIdAndShowsTheEntrysIcon) {
  const DataFolder data;
  DesktopSetup setup;
  // The script's print() on kwin's stderr, whichever logging category a kwin gives it.
  setup.compositor_environment = {data.variable(),
                                  "QT_LOGGING_RULES=js.debug=true;kwin_scripting.debug=true"};
  const SessionKind kind = desktop_kind(Desktop::kde, setup);
  if (const std::optional<std::string> why = cannot_run(kind)) GTEST_SKIP() << *why;
  if (*kGdbusPath == '\0') GTEST_SKIP() << "no gdbus to ask kwin (Debian package libglib2.0-bin)";
  if (!install_desktop_entry(data.path())) GTEST_SKIP() << "the build drew no icons (libpng-dev)";
  const auto started = start_session<DesktopSession>(kind);
  DesktopSession& session = *started;
  ASSERT_TRUE(session.wait_for_window(kind.window_guard));

  std::string report;
  ASSERT_TRUE(ask_kwin_about(session, data.path(), session.program().pid(), report));
  EXPECT_EQ(field(report, "desktopFileName"), kAppId) << report;
  EXPECT_EQ(field(report, "resourceClass"), kAppId) << report;
  EXPECT_EQ(field(report, "caption"), "Untitled") << report;

  // kwin takes the desktop file's name from the app id whether or not such an entry is
  // installed: that it found the entry shows in the icon in the title bar, the entry's
  // (the program's stripes and boxes), not the generic Wayland one: the colours of the
  // palette's first four entries after black, which the icon shows at every size, each
  // on several pixels. Breeze may draw it a little after the window's first picture.
  const auto icon_shown = [&] {
    for (std::size_t entry = 1; entry <= 4; ++entry) {
      if (title_bar_pixels_of(session, 48, entry) < 4) return false;
    }
    return true;
  };
  EXPECT_TRUE(wait_until("the entry's icon in the title bar", icon_shown, 5s, kOutputPause))
      << "; the title bar shows no icon in the palette's colours (blue "
      << title_bar_pixels_of(session, 48, 1) << ", green " << title_bar_pixels_of(session, 48, 2)
      << " pixels)";
}

// mutter's libwayland logs each request it receives (WAYLAND_DEBUG=server): the window
// asks for its app id once, the entry's, whether it draws its title bar through libdecor
// (as under mutter) or not.
class MutterIsTold : public SessionTest<> {};

TEST_P(MutterIsTold, TheEntrysIdAsTheWindowsAppId) {
  auto& session = session_as<DesktopSession>();
  std::string line;
  ASSERT_TRUE(wait_for_compositor_line(session, ".set_app_id(", kHangGuard, line))
      << "; mutter was told no app id";
  EXPECT_NE(line.find(std::string(".set_app_id(\"") + kAppId + "\")"), std::string::npos) << line;
  const std::string output = session.compositor_output();
  EXPECT_EQ(output.find(".set_app_id(", output.find(line) + line.size()), std::string::npos)
      << "a second app id:\n"
      << output;
}

DesktopSetup logging_requests() {
  DesktopSetup setup;
  setup.compositor_environment = {"WAYLAND_DEBUG=server"};
  return setup;
}
INSTANTIATE_TEST_SUITE_P(DesktopEntry, MutterIsTold,
                         only_on(desktop_kind(Desktop::gnome, logging_requests())),
                         session_name<NoCase>);

// ---- Another program on the runtime ------------------------------------------------

using test_support::kTestIdentity;

// The display goes away under the probe: its one line is signed with the test identity's
// name.
void expect_lost_display_line(Program& program) {
  const std::optional<int> code = program.wait_for_exit(5s);
  ASSERT_TRUE(code) << "the probe is still running without its display";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(program.stderr_text(),
            std::string(kTestIdentity.name) + ": the connection to the display was lost\n");
}

// The X11 window: WM_CLASS is the identity's X11 class (both halves), its icon the
// identity's pixels.
void expect_x11_identity(ProgramSession& session) {
  Display* display = session.x().get();
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(display, session.window(), &hint), 0) << "the window has no WM_CLASS";
  const std::string name = hint.res_name, wm_class = hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  EXPECT_EQ(name, kTestIdentity.x11_class);
  EXPECT_EQ(wm_class, kTestIdentity.x11_class);

  // _NET_WM_ICON: its width and height, then its pixels (as longs), as SDL sets it.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(display, session.window(), XInternAtom(display, "_NET_WM_ICON", False), 0,
                         1024, False, XA_CARDINAL, &type, &format, &count, &left, &data),
      Success);
  // A 32-bit property's items come as longs, each holding 32 bits (sign-extended here).
  std::vector<std::uint32_t> icon;
  if (data != nullptr) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) icon.push_back(static_cast<std::uint32_t>(values[i]));
    XFree(data);
  }
  std::vector<std::uint32_t> want = {4, 4};
  want.insert(want.end(), kTestIdentity.icon.pixels.begin(), kTestIdentity.icon.pixels.end());
  EXPECT_EQ(icon, want);
}

// The Wayland window under sway: its app id is the identity's.
void expect_wayland_identity(WaylandSession& session) {
  EXPECT_EQ(session.view().value("app_id", ""), kTestIdentity.app_id);
}

// The probe (identity_probe.cpp), the program's prompts under the test identity, on each
// window system: its window carries the identity, and so does its line on stderr once the
// display is gone.
class AnotherProgram : public SessionTest<> {};

TEST_P(AnotherProgram, ItsWindowHasItsIdentityAndItsLinesItsName) {
  if (auto* x11 = dynamic_cast<ProgramSession*>(&session())) {
    expect_x11_identity(*x11);
  } else {
    expect_wayland_identity(session_as<WaylandSession>());
  }
  session().lose_display();
  expect_lost_display_line(session().program());
}

SwaySetup probe_on_sway() {
  SwaySetup setup;
  setup.program = identity_probe_program();
  return setup;
}
INSTANTIATE_TEST_SUITE_P(Probe, AnotherProgram,
                         testing::Combine(testing::Values(x11_kind(identity_probe_program()),
                                                          sway_kind(probe_on_sway())),
                                          testing::Values(NoCase{})),
                         session_name<NoCase>);

}  // namespace
}  // namespace e2e
