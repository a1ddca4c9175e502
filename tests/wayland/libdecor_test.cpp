// The window where the compositor draws no decorations (weston, GNOME's mutter):
// libdecor draws its title bar, whose close button ends the program; without libdecor's
// drawing plugin the window still shows, undecorated. Under weston's X11 backend in a
// private Xvfb: its output is an X window the harness reads and clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/palette.hpp"
#include "expected_screen.hpp"
#include "program_session.hpp"
#include "wayland_config.hpp"
#include "x_display.hpp"
#include "xvfb.hpp"

namespace e2e {
namespace {

constexpr int kOutputWidth = 900, kOutputHeight = 700;  // inside the 1024 x 768 Xvfb
constexpr std::uint32_t kDesktop = 0x404040;

// No animations (a window fades in otherwise), no panel, a plain desktop.
constexpr char kWestonIni[] =
    "[shell]\n"
    "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n"
    "panel-position=none\nbackground-color=0xff404040\n";

// weston on an X display, with a runtime directory of its own.
class Weston {
 public:
  explicit Weston(const std::string& display) {
    std::string dir = (std::filesystem::temp_directory_path() / "weston-e2e-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    std::ofstream(dir_ / "weston.ini") << kWestonIni;
    SpawnOptions options;
    options.argv = {kWestonPath,
                    "--backend=x11-backend.so",
                    "--use-pixman",
                    "--socket=" + std::string(kSocket),
                    "--width=" + std::to_string(kOutputWidth),
                    "--height=" + std::to_string(kOutputHeight),
                    "--config=" + (dir_ / "weston.ini").string()};
    options.display = display;
    options.environment = {"XDG_RUNTIME_DIR=" + dir_.string()};
    options.capture_stderr = true;
    server_ = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(dir_ / kSocket)) {
      if (!server_->running() || std::chrono::steady_clock::now() >= deadline)
        throw std::runtime_error("weston did not start:\n" + server_->captured_output());
      std::this_thread::sleep_for(10ms);
    }
  }
  ~Weston() {
    server_->stop(SIGTERM, 2s);  // its own clients (the shell) go with it
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  pid_t pid() const { return server_->pid(); }
  std::string log() const { return server_->captured_output(); }
  std::vector<std::string> client_environment() const {
    return {"XDG_RUNTIME_DIR=" + dir_.string(), std::string("WAYLAND_DISPLAY=") + kSocket};
  }

 private:
  static constexpr const char* kSocket = "wayland-e2e";
  std::filesystem::path dir_;
  std::unique_ptr<ChildProcess> server_;
};

// For a look at a failure: the output as it was, in the test's working directory.
void save_ppm(const RgbImage& image) {
  std::ofstream out("weston-output.ppm", std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const std::uint32_t pixel : image.pixels) {
    out.put(static_cast<char>(pixel >> 16)).put(static_cast<char>(pixel >> 8));
    out.put(static_cast<char>(pixel));
  }
}

// Where in `output` the 640 x 480 picture `want` shows, if it does.
std::optional<Rect> find_picture(const RgbImage& output, const expected::Picture& want) {
  constexpr int kW = 640, kH = 480, kRow = 5;  // a row through the prompt's letters
  std::vector<std::uint32_t> row(kW);
  for (int x = 0; x < kW; ++x) row[x] = screen::kDefaultPalette[want.at(x, kRow)];
  for (int y = 0; y + kH <= output.height; ++y) {
    for (int x = 0; x + kW <= output.width; ++x) {
      const auto start = output.pixels.begin() + (y + kRow) * output.width + x;
      if (!std::equal(row.begin(), row.end(), start)) continue;
      RgbImage window{kW, kH, std::vector<std::uint32_t>(kW * kH)};
      for (int r = 0; r < kH; ++r) {
        const auto from = output.pixels.begin() + (y + r) * output.width + x;
        std::copy(from, from + kW, window.pixels.begin() + r * kW);
      }
      if (window_difference(want, window).empty()) return Rect{x, y, kW, kH};
    }
  }
  return std::nullopt;
}

class LibdecorWindow : public testing::Test {
 protected:
  // weston's output window on the X display, given the X keyboard, and then the program
  // on weston. The focus is set before the program's window exists: weston may answer
  // a change of X focus with a keyboard leave and no enter.
  void start(std::vector<std::string> extra_environment = {}) {
    const std::optional<::Window> found = wait_for_output();
    ASSERT_TRUE(found) << "weston shows no output window";
    output_ = *found;
    xdotool({"windowfocus", "--sync", std::to_string(output_)});
    ProgramCommand command = native_program();
    command.environment = weston_.client_environment();
    command.environment.insert(command.environment.end(), extra_environment.begin(),
                               extra_environment.end());
    program_ = std::make_unique<Program>(std::nullopt, command);  // no X display: Wayland only
  }

  // weston's output: the one window on the display (named only by _NET_WM_NAME).
  std::optional<::Window> wait_for_output() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      ::Window root = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      std::optional<::Window> found;
      if (XQueryTree(x_.get(), DefaultRootWindow(x_.get()), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
          if (x_.attributes(children[i])) found = children[i];  // viewable
        }
        XFree(children);
      }
      if (found) return found;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

  // Polls weston's output until `want` shows somewhere on it (at least one look).
  std::optional<Rect> wait_for_picture(const expected::Picture& want,
                                       std::chrono::milliseconds hang_guard = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + hang_guard;
    for (;;) {
      if (const std::optional<RgbImage> shown = x_.capture(output_)) {
        if (std::optional<Rect> at = find_picture(*shown, want)) return at;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
  }

  // Types "7" at the count prompt until it shows. weston gives a new window the keyboard
  // a moment after it shows it: a key typed before then reaches no window, and the
  // prompt still shows nothing typed.
  std::optional<Rect> type_until_echoed() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      xdotool({"type", "--delay", "12", "7"});
      if (std::optional<Rect> echoed = wait_for_picture(expected::count_prompt("7"), 2s))
        return echoed;
      if (!wait_for_picture(expected::count_prompt(), 0ms)) {  // something else shows
        if (const std::optional<RgbImage> shown = x_.capture(output_)) save_ppm(*shown);
        break;
      }
    }
    return std::nullopt;
  }

  // For a picture that never showed: the output saved, and what the program and weston said.
  std::string failure_report() {
    if (const std::optional<RgbImage> shown = x_.capture(output_)) save_ppm(*shown);
    return "the program's stderr:\n" + program_->stderr_text() + "\nweston's:\n" + weston_.log();
  }

  void xdotool(const std::vector<std::string>& arguments) {
    SpawnOptions options;
    options.argv = {kXdotoolPath};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.display = xvfb_.display();
    ASSERT_EQ(run_tool(options, 10s), 0) << "xdotool " << arguments.front();
  }

  // The X pointer, in the middle of the screen at first, goes off weston's output before
  // weston starts: a pointer that was ever on the output leaves weston's cursor there,
  // drawn over the window once the desktop under it sets one (as it does when the shell
  // starts after the pointer has left).
  static bool park_pointer(const XConnection& x) {
    XWarpPointer(x.get(), None, DefaultRootWindow(x.get()), 0, 0, 0, 0, kOutputWidth + 50,
                 kOutputHeight + 30);
    XSync(x.get(), False);
    return true;
  }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  bool pointer_parked_ = park_pointer(x_);
  Weston weston_{xvfb_.display()};
  std::unique_ptr<Program> program_;
  ::Window output_ = 0;
};

TEST_F(LibdecorWindow, HasATitleBarWhoseCloseButtonEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::optional<Rect> content = wait_for_picture(expected::count_prompt());
  ASSERT_TRUE(content) << "the count prompt never showed; " << failure_report();
  // libdecor's title bar: 24 pixels above the content, none of them the desktop (but
  // for its rounded corners). It is a surface of its own, which may show a frame later.
  const auto title_bar_shown = [&] {
    const std::optional<RgbImage> shown = x_.capture(output_);
    if (!shown || content->y < 24) return false;
    for (int y = content->y - 24; y < content->y; ++y) {
      for (int x = content->x + 8; x < content->x + content->width - 8; ++x) {
        if (shown->at(x, y) == kDesktop) return false;
      }
    }
    return true;
  };
  bool title_bar = false;
  for (const auto deadline = std::chrono::steady_clock::now() + 5s;
       !title_bar && std::chrono::steady_clock::now() < deadline;) {
    title_bar = title_bar_shown();
  }
  EXPECT_TRUE(title_bar) << "no title bar above the window";

  // Keys reach it: weston's seat takes the X keyboard.
  const std::optional<Rect> echoed = type_until_echoed();
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->x, content->x);

  // weston follows the X pointer by its motion: the pointer, off its output, comes onto
  // the close button, the last one on the right of the title bar.
  xdotool({"mousemove", std::to_string(content->x + content->width - 17),
           std::to_string(content->y - 12)});
  xdotool({"click", "1"});
  const std::optional<int> code = program_->wait_for_exit(5s);
  ASSERT_TRUE(code) << "the close button did not end the program";
  EXPECT_EQ(*code, 0) << program_->stderr_text();
}

// Without libdecor's plugin (it is only recommended by libdecor's package) the window
// still opens, undecorated, and takes keys.
TEST_F(LibdecorWindow, WithoutLibdecorsPluginTheWindowStillShows) {
  ASSERT_NO_FATAL_FAILURE(start({"LIBDECOR_PLUGIN_DIR=/nonexistent"}));
  ASSERT_TRUE(wait_for_picture(expected::count_prompt()))
      << "the count prompt never showed; " << failure_report();
  EXPECT_TRUE(type_until_echoed());
  EXPECT_TRUE(program_->running());
}

}  // namespace
}  // namespace e2e
