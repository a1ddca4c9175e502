#include "wayland_session.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#include "unshared_work.hpp"
#include "wayland_config.hpp"

namespace e2e {
namespace {

// sway's headless output, in the layout's (logical) units.
constexpr int kLayoutWidth = 1280, kLayoutHeight = 720;

// A binary PPM (P6, maxval 255) as grim writes it, as 0x00RRGGBB pixels.
std::optional<RgbImage> read_ppm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) {
    return std::nullopt;
  }
  in.get();  // the one whitespace byte before the samples
  if (width <= 0 || height <= 0) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The samples in one read, once the file is known to hold them all: a test reads many
  // captures, and read byte by byte they took the sanitizers' builds most of the harness's
  // time.
  const std::streampos samples = in.tellg();
  in.seekg(0, std::ios::end);
  if (!in || in.tellg() - samples < static_cast<std::streamoff>(count * 3)) return std::nullopt;
  in.seekg(samples);
  // The samples and their decoding are this thread's alone; under ThreadSanitizer,
  // watching a whole capture's bytes costs more than the rest of a look.
  const unshared::UnsharedWork unshared;
  std::vector<unsigned char> bytes(count * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::nullopt;
  }
  RgbImage image{width, height, std::vector<std::uint32_t>(count)};
  for (std::size_t i = 0; i < count; ++i) {
    image.pixels[i] =
        std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  }
  return image;
}

// The output's pixels for the 1280 x 720 layout of sway's headless output at `scale`.
std::vector<std::string> output_command(int scale) {
  return {
      "output", "*",
      "mode",   std::to_string(kLayoutWidth * scale) + "x" + std::to_string(kLayoutHeight * scale),
      "scale",  std::to_string(scale)};
}

std::string output_config(int scale) {
  if (scale == 1) return {};
  std::string line;
  for (const std::string& word : output_command(scale)) line += word + ' ';
  return line + '\n';
}

}  // namespace

WaylandSession::WaylandSession(const std::string& layout, Client client, const SwaySetup& setup)
    : sway_(std::make_unique<Sway>(
          client == Client::through_xwayland ? Sway::Xwayland::started : Sway::Xwayland::none,
          output_config(setup.output_scale) + setup.sway_config)),
      output_scale_(setup.output_scale) {
  // The keyboard first, as a user's is there before the program starts: a seat without
  // one offers the program no keyboard, and keys typed before the program has taken the
  // one that comes later reach nothing.
  keyboard_ =
      std::make_unique<VirtualKeyboard>(sway_->runtime_dir() / sway_->wayland_display(), layout);
  if (setup.pointer) {
    pointer_ = std::make_unique<VirtualPointer>(sway_->runtime_dir() / sway_->wayland_display());
  }
  ProgramCommand command = setup.program;
  std::optional<std::string> x_display;
  if (client == Client::through_xwayland) {
    const testing::AssertionResult started = wait_until(
        "sway's XWayland", [&] { return (x_display = sway_->x_display()).has_value(); }, 10s, 10ms);
    if (!started) throw std::runtime_error(started.message());
    // sway's XWayland, running as nobody like sway, lets only nobody's clients in.
    command.argv.insert(command.argv.begin(),
                        {kSetprivPath, "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  } else {
    const std::vector<std::string> on_sway = sway_->client_environment();
    command.environment.insert(command.environment.end(), on_sway.begin(), on_sway.end());
  }
  command.environment.insert(command.environment.end(), setup.environment.begin(),
                             setup.environment.end());
  program_ = std::make_unique<Program>(x_display, command);
  capture_file_ = std::filesystem::path(sway_->runtime_dir()).parent_path() / "window.ppm";
}

WaylandSession::~WaylandSession() {
  // The program goes before its compositor, so it never sees it go.
  program_.reset();
  pointer_.reset();
  keyboard_.reset();
}

bool WaylandSession::locate_window() {
  const std::optional<nlohmann::json> tree = sway_->tree();
  if (!tree) return false;
  std::optional<nlohmann::json> view = find_view(*tree, program_->pid());
  if (!view) return false;
  const nlohmann::json& rect = (*view)["rect"];
  const nlohmann::json& content = (*view)["window_rect"];
  // Mapped once it has a size: the compositor has its first buffer.
  if (content.value("width", 0) <= 0 || !view->value("visible", false)) return false;
  rect_ = {rect.value("x", 0) + content.value("x", 0), rect.value("y", 0) + content.value("y", 0),
           content.value("width", 0), content.value("height", 0)};
  view_ = std::move(*view);
  return true;
}

testing::AssertionResult WaylandSession::wait_for_window(std::chrono::milliseconds hang_guard) {
  testing::AssertionResult found = wait_until(
      "a window of the program in the compositor", [this] { return locate_window(); }, hang_guard,
      10ms);
  if (!found) found << "; " << program_->status();
  return found;
}

testing::AssertionResult WaylandSession::window_is(int width, int height,
                                                   std::string_view caption) {
  if (rect_.width != width || rect_.height != height) {
    return testing::AssertionFailure() << "the window is " << rect_.width << " x " << rect_.height
                                       << ", not " << width << " x " << height;
  }
  if (view_.value("name", std::string()) != caption) {
    return testing::AssertionFailure() << "the window is titled \"" << view_.value("name", "")
                                       << "\", not \"" << caption << '"';
  }
  return testing::AssertionSuccess();
}

std::optional<RgbImage> WaylandSession::capture(const ScreenRect& area) {
  SpawnOptions options;
  // grim takes the area in the layout's units and reads it at the output's scale.
  const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                               std::to_string(area.width) + "x" + std::to_string(area.height);
  options.argv = {kGrimPath, "-t", "ppm", "-g", geometry, capture_file_.string()};
  options.environment = sway_->client_environment();
  if (run_tool(options, kToolGuard) != 0) return std::nullopt;
  return read_ppm(capture_file_);
}

testing::AssertionResult WaylandSession::wait_until_window_matches(
    const expected::Picture& want, std::chrono::milliseconds hang_guard) {
  // sway may place a new window after it has first listed it: between two looks the
  // window is looked for again, then the pause of every other kind of session.
  return poll_until_shown(want, output_scale_, hang_guard, [this] {
    locate_window();
    std::this_thread::sleep_for(kLookPause);
  });
}

testing::AssertionResult WaylandSession::set_output_scale(int scale) {
  if (!sway_->message(output_command(scale)))
    return testing::AssertionFailure() << "sway did not take the output scale " << scale;
  output_scale_ = scale;
  return testing::AssertionSuccess();
}

void WaylandSession::click(int x, int y) {
  if (!pointer_) throw std::logic_error("the session has no pointer");
  pointer_->click(x, y, kLayoutWidth, kLayoutHeight);
}

void WaylandSession::close_window() {
  sway_->message({"[pid=" + std::to_string(program_->pid()) + "]", "kill"});
}

SessionKind sway_kind(SwaySetup setup, WaylandSession::Client client) {
  return {"Sway", [setup = std::move(setup), client](const Keyboard& keyboard) {
            return std::make_unique<WaylandSession>(keyboard.layout, client, setup);
          }};
}

}  // namespace e2e
