// The SDL window backend. The main thread owns the window, its surface and the event
// pump; the program runs on a second thread and touches only the Screen. The two meet
// in the key queue (the main thread pushes), the published pixels (the main thread
// reads them at each refresh) and SDL's event queue (the program thread posts
// "show now" and "exit" events).
#include "sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/palette_convert.hpp"
#include "display_quirks.hpp"
#include "host.hpp"
#include "native/desktop_window.hpp"
#include "native/process_end.hpp"
#include "sdl_keyboard.hpp"
#include "window_icon.hpp"

namespace screen {

namespace {

// The one line on stderr, and where the system has one, a message box.
int open_failed(const Identity& identity, const std::string& reason) {
  const int exit_code = report_open_failure(identity.name, reason);
  DisplayQuirks::show_start_failure(identity, open_failure_line(identity.name, reason));
  return exit_code;
}

std::string sdl_error(const char* fallback) {
  const char* error = SDL_GetError();
  return (error != nullptr && *error != '\0') ? std::string(error) : std::string(fallback);
}

// The runtime's host, called on the program thread.
class WindowHost final : public HostHooks {
 public:
  WindowHost(Uint32 show_event, Uint32 exit_event)
      : show_event_(show_event), exit_event_(exit_event) {}

  void show_now() override {
    // At most one "show now" in flight: the refresh it causes shows every change so far.
    if (show_requested_.exchange(true, std::memory_order_acq_rel)) return;
    if (!post(show_event_, 0)) show_requested_.store(false, std::memory_order_relaxed);
  }

  [[noreturn]] void end_process(int exit_code) override {
    while (!post(exit_event_, exit_code)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    park_program_thread();
  }

  // Main thread, on a "show now" event. Acquire: the pixels published before the
  // request are visible to the refresh that follows.
  void show_request_taken() { show_requested_.exchange(false, std::memory_order_acquire); }

 private:
  // False when SDL's event queue refused the event.
  bool post(Uint32 type, int code) {
    SDL_Event event{};
    event.type = type;
    event.user.code = code;
    return SDL_PushEvent(&event) > 0;
  }

  const Uint32 show_event_;
  const Uint32 exit_event_;
  std::atomic<bool> show_requested_{false};
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// The open window and how its surface is painted from the published pixels.
class Window {
 public:
  // The window, or nothing with the reason in `reason`.
  static std::optional<Window> open(const Identity& identity, std::string& reason) {
    // Opened on the first monitor, at its scale.
    const int scale = fitting_scale(0);
    // Shown only once it carries its icon and class, so that a taskbar never lists it
    // without them.
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         kWidth * scale, kHeight * scale, SDL_WINDOW_HIDDEN));
    if (!window) {
      reason = sdl_error("the window could not be created");
      return std::nullopt;
    }
    set_window_icon(window.get(), identity.icon);
    DisplayQuirks::name_window(window.get(), identity);
    SDL_ShowWindow(window.get());
    if (SDL_GetWindowSurface(window.get()) == nullptr) {
      reason = sdl_error("the window has no surface");
      return std::nullopt;
    }
    Window opened(std::move(window), scale);
    opened.follow_display();
    return opened;
  }

  // After a window event: on another monitor, or its scale changed, the window takes the
  // size of the new scale (a size change and a refresh follow).
  void follow_display() {
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display < 0) return;
    const int scale = fitting_scale(display);
    if (scale == scale_) return;
    scale_ = scale;
    SDL_SetWindowSize(window_.get(), kWidth * scale, kHeight * scale);
  }

  // A refresh (convert, then put the surface) costs about 0.25-0.5 ms under an X
  // server, but it runs only when some pixel was published since the last one.
  void refresh(const Framebuffer& pixels, const Palette& palette) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());  // new after a resize
    if (surface == nullptr) return;
    SDL_Surface* target = paintable(surface) ? surface : staging();
    if (target == nullptr) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    convert_to_xrgb_scaled(pixels, palette, static_cast<std::uint32_t*>(target->pixels),
                           static_cast<std::size_t>(target->pitch) / sizeof(std::uint32_t), scale_);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window_.get());
  }

 private:
  Window(std::unique_ptr<SDL_Window, WindowDeleter> window, int scale)
      : window_(std::move(window)), scale_(scale) {}

  // The monitor's scale, or the largest below it at which the window still fits the
  // monitor's usable area (a small high-resolution screen at 150 %).
  static int fitting_scale(int display) {
    int scale = DisplayQuirks::pixel_scale(display);
    SDL_Rect usable{};
    if (scale == 1 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return scale;
    while (scale > 1 && (kWidth * scale > usable.w || kHeight * scale > usable.h)) --scale;
    return scale;
  }

  // The converter writes 32-bit 0x00RRGGBB pixels straight into such a surface.
  bool paintable(const SDL_Surface* surface) const {
    const Uint32 format = surface->format->format;
    return (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) &&
           surface->w >= kWidth * scale_ && surface->h >= kHeight * scale_;
  }

  // Any other surface gets the pixels through an XRGB copy that SDL converts.
  SDL_Surface* staging() {
    if (staging_ && staging_->w != kWidth * scale_) staging_.reset();
    if (!staging_) {
      staging_.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth * scale_, kHeight * scale_, 32,
                                                    SDL_PIXELFORMAT_XRGB8888));
      if (staging_) SDL_SetSurfaceBlendMode(staging_.get(), SDL_BLENDMODE_NONE);
    }
    return staging_.get();
  }

  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> staging_;
  int scale_;  // device pixels per pixel along each side
};

// The main thread's loop: events in, keys to the queue, pixels out. Ends the process.
class EventLoop final : public RefreshedWindow {
 public:
  EventLoop(Window& window, HostedScreen& screen, WindowHost& host, DisplayQuirks& quirks,
            Uint32 show_event, Uint32 exit_event)
      : window_(window),
        screen_(screen),
        host_(host),
        show_event_(show_event),
        exit_event_(exit_event),
        quirks_(quirks) {}

  [[noreturn]] void run() { run_refresh_loop(*this); }

  bool take_refresh_request() override { return std::exchange(refresh_due_, false); }
  bool refresh() override {
    const bool changed = repaint_.due(screen_.pixels());
    if (changed) window_.refresh(screen_.pixels(), screen_.palette());
    return changed;
  }
  bool wait_for_events(int timeout_ms) override {
    SDL_Event event;
    const bool woken = timeout_ms < 0 ? SDL_WaitEvent(&event) != 0
                                      : SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1)) != 0;
    if (!woken) return false;
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
    return true;
  }

 private:
  void handle(const SDL_Event& event) {
    quirks_.track_modifiers(event);
    switch (event.type) {
      case SDL_QUIT: end(0);
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: end(0);
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A change of the monitor's scale shows as one of these.
            window_.follow_display();
            repaint_.force();
            refresh_due_ = true;
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: window_.follow_display(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (const std::optional<Key> key =
                keys_.key_down(event.key.keysym.sym, quirks_.modifiers(event.key.keysym.mod))) {
          screen_.push_key(*key);
        }
        break;
      case SDL_TEXTINPUT:
        for (const Key key : keys_.text_input(event.text.text)) screen_.push_key(key);
        break;
      default:
        if (event.type == show_event_) {
          host_.show_request_taken();
          refresh_due_ = true;
        } else if (event.type == exit_event_) {
          end(event.user.code);
        }
        break;
    }
  }

  // The X server takes the window down with the connection. Shutting SDL down first
  // would race the program thread's pending wake-ups: an X error for the destroyed
  // window then reaches Xlib's default handler, which exits with 1.
  [[noreturn]] void end(int exit_code) { end_process_now(exit_code); }

  Window& window_;
  HostedScreen& screen_;
  WindowHost& host_;
  const Uint32 show_event_;
  const Uint32 exit_event_;
  SdlKeyboard keys_;
  DisplayQuirks& quirks_;
  bool refresh_due_ = false;  // refresh now rather than at the next look
  RepaintGate repaint_;
};

}  // namespace

int run_in_sdl_window(const Identity& identity, Program program) {
  // The window surface path: no GL stack is loaded just to show 640 x 480 pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  DisplayQuirks::before_init(identity);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return open_failed(
        identity, DisplayQuirks::no_display_reason().value_or(sdl_error("SDL could not start")));
  }
  // Without a display SDL quietly picks a driver that shows nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0) {
    const int exit_code =
        open_failed(identity, DisplayQuirks::no_display_reason().value_or("no display"));
    SDL_Quit();
    return exit_code;
  }
  DisplayQuirks quirks;
  quirks.ask_for_native_events(driver);

  const Uint32 first_event = SDL_RegisterEvents(2);
  std::string reason;
  std::optional<Window> window;
  if (first_event == static_cast<Uint32>(-1)) {
    reason = "no SDL user events are left";
  } else {
    window = Window::open(identity, reason);
  }
  if (!window) {
    const int exit_code = open_failed(identity, reason);
    SDL_Quit();
    return exit_code;
  }
  SDL_StartTextInput();

  const Uint32 show_event = first_event;
  const Uint32 exit_event = first_event + 1;
  WindowHost host(show_event, exit_event);
  const auto screen = std::make_unique<HostedScreen>(host);
  EventLoop loop(*window, *screen, host, quirks, show_event, exit_event);
  // The program thread ends with the process, parked in end_process.
  screen->start_program_thread(std::move(program));
  loop.run();
}

}  // namespace screen
