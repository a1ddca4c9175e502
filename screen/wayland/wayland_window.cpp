// The Wayland host. The main thread owns the connection and runs one poll loop over
// the compositor's socket, an eventfd the program thread writes to ("show now", "end")
// and the key-repeat timer; it refreshes the window about every 16 ms while new pixels
// are being published, at once after the program has answered a key, and sleeps in its
// poll while the picture is still.
#include "wayland_window.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/palette_convert.hpp"
#include "globals.hpp"
#include "native/desktop_window.hpp"
#include "native/environment.hpp"
#include "native/poll_wake_host.hpp"
#include "native/process_end.hpp"
#include "shm_buffers.hpp"
#include "toplevel.hpp"
#include "window_scale.hpp"
#include "window_size.hpp"
#include "window_surface.hpp"
#include "xkb/xkb_keyboard.hpp"

namespace screen {

namespace wayland {

namespace {

// A file descriptor, closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The keyboard of the seat: its events go to the xkb keyboard, its keys to the key
// queue. Key repeat is the client's job on Wayland: a timer, at the compositor's rate.
class Keyboard {
 public:
  explicit Keyboard(HostedScreen& screen)
      : screen_(screen),
        repeat_timer_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

  void attach(wl_keyboard* keyboard) {
    static constexpr wl_keyboard_listener kListener = {
        .keymap = [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                     std::uint32_t size) { self(data).keymap(format, Fd(fd), size); },
        .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
        .leave = [](void* data, wl_keyboard*, std::uint32_t,
                    wl_surface*) { self(data).xkb_.focus_lost(); },
        .key =
            [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
               std::uint32_t state) {
              Keyboard& k = self(data);
              k.queue(k.xkb_.key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED));
            },
        .modifiers =
            [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
               std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
              self(data).xkb_.modifiers(depressed, latched, locked, group);
            },
        .repeat_info =
            [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
              self(data).repeat_rate_ = rate;
              self(data).repeat_delay_ = delay;
            }};
    keyboard_.reset(keyboard);
    wl_keyboard_add_listener(keyboard, &kListener, this);
  }
  void detach() {
    xkb_.focus_lost();
    keyboard_.reset();
  }

  int repeat_fd() const { return repeat_timer_.get(); }

  // After the events of a dispatch: arms the timer for a newly held key, stops it once
  // none is held. Once per batch, so a burst of keys costs no timer calls of its own.
  void update_repeat() {
    const std::optional<std::uint32_t> held = xkb_.repeating();
    const std::uint32_t presses = xkb_.repeating_presses();
    if (held == timed_key_ && presses == timed_presses_) return;
    timed_key_ = held;
    timed_presses_ = presses;
    const auto ms = [](long value) { return timespec{value / 1000, (value % 1000) * 1000000}; };
    itimerspec timing{};
    if (held && repeat_rate_ > 0) {
      timing.it_interval = ms(std::max(1000 / repeat_rate_, 1));
      timing.it_value = ms(std::max(repeat_delay_, 1));
    }
    timerfd_settime(repeat_timer_.get(), 0, &timing, nullptr);
  }

  // The repeat timer fired: the held key again, once per period gone by.
  void repeat_due() {
    std::uint64_t periods = 0;
    if (read(repeat_timer_.get(), &periods, sizeof periods) != sizeof periods) return;
    // More repeats than the queue holds would only be lost.
    periods = std::min<std::uint64_t>(periods, KeyQueue::kCapacity);
    for (std::uint64_t i = 0; i < periods; ++i) queue(xkb_.repeat());
  }

 private:
  static Keyboard& self(void* data) { return *static_cast<Keyboard*>(data); }

  void keymap(std::uint32_t format, Fd fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) return;
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (text == MAP_FAILED) return;
    xkb_.set_keymap(std::string_view(static_cast<const char*>(text), size));
    munmap(text, size);
  }

  void queue(const std::vector<Key>& keys) {
    for (const Key key : keys) screen_.push_key(key);
  }

  HostedScreen& screen_;
  XkbKeyboard xkb_;
  Owned<wl_keyboard> keyboard_;
  Fd repeat_timer_;
  std::optional<std::uint32_t> timed_key_;  // the key the timer repeats
  std::uint32_t timed_presses_ = 0;         // and which press of it
  // Until the compositor says otherwise, as most desktops set it.
  std::int32_t repeat_rate_ = 25;    // per second; 0: no repeat
  std::int32_t repeat_delay_ = 600;  // ms
};

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

class Window final : public ToplevelEvents, public RefreshedWindow {
 public:
  Window(const Identity& identity, wl_display* display, Globals& globals, HostedScreen& screen,
         PollWakeHost& host, int wake_fd)
      : identity_(identity),
        display_(display),
        screen_(screen),
        host_(host),
        wake_fd_(wake_fd),
        globals_(globals),
        surface_(std::make_unique<WindowSurface>(globals)),
        buffers_(globals.shm.get(), identity.name),
        keyboard_(screen) {
    static constexpr xdg_wm_base_listener kShellListener = {
        .ping = [](void*, xdg_wm_base* shell, std::uint32_t serial) {
          xdg_wm_base_pong(shell, serial);
        }};
    xdg_wm_base_add_listener(globals.shell.get(), &kShellListener, this);
    if (globals.seat) {
      static constexpr wl_seat_listener kSeatListener = {
          .capabilities =
              [](void* data, wl_seat* seat, std::uint32_t capabilities) {
                static_cast<Window*>(data)->seat_capabilities(seat, capabilities);
              },
          .name = [](void*, wl_seat*, const char*) {}};
      wl_seat_add_listener(globals.seat.get(), &kSeatListener, this);
    }
    // The outputs' scales come in answer to their binding: known before the first
    // picture, it is drawn at the scale it is shown at.
    if (!globals.outputs.empty() && wl_display_roundtrip(display) < 0) lost_display();
    toplevel_ = make_toplevel(display, surface_->get(), globals.shell.get(),
                              globals.decorations.get(), identity, *this);
    follow_scale();
  }

  [[noreturn]] void run() { run_refresh_loop(*this); }

  bool take_refresh_request() override { return std::exchange(show_now_, false); }
  // Before the first configure a refresh paints nothing; nor does one without a free
  // buffer: the compositor's release is an event, and the looks go on from there.
  bool refresh() override { return paint(); }
  // Whatever ended the poll, the program may draw again.
  bool wait_for_events(int timeout_ms) override {
    wait_and_dispatch(timeout_ms);
    return true;
  }

  void configured() override {
    // The surface is about to be replaced: nothing of it is shown.
    if (client_decorations_asked_) return;
    configured_ = true;
    // A scale said in the same batch as the configure counts for the picture it shows.
    follow_scale();
    gate_.force();
    // The acknowledgement must be followed by a commit even when no buffer is free.
    if (!paint()) wl_surface_commit(surface_->get());
  }

  void close_requested() override { end(0); }

  // Taken after the dispatch that brought it: the toplevel that told it goes with it.
  void client_decorations_asked() override { client_decorations_asked_ = true; }

 private:
  // Paints the published pixels into a free buffer and commits it when they changed
  // since the last paint. False when nothing was committed.
  bool paint() {
    if (!configured_ || !gate_.due(screen_.pixels())) return false;
    // A new buffer's memory is zero: the black of any rows and columns past the pixels.
    ShmBuffer* buffer = buffers_.free_buffer(scale_.buffer_width, scale_.buffer_height);
    if (buffer == nullptr) {
      // Every buffer is on screen or on its way: paint once one comes back.
      gate_.force();
      return false;
    }
    convert_to_xrgb_scaled(screen_.pixels(), screen_.palette(), buffer->pixels(),
                           static_cast<std::size_t>(buffer->width()), scale_.factor);
    wl_surface* surface = surface_->get();
    wl_surface_attach(surface, buffer->wayland_buffer(), 0, 0);
    surface_->size_for(scale_);
    // Damage in buffer coordinates needs wl_surface version 4; in surface coordinates it
    // is the logical size.
    if (wl_surface_get_version(surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      wl_surface_damage_buffer(surface, 0, 0, buffer->width(), buffer->height());
    } else {
      wl_surface_damage(surface, 0, 0, scale_.logical_width, scale_.logical_height);
    }
    wl_surface_commit(surface);
    buffer->mark_held();
    return true;
  }

  // After every dispatch: where what the compositor said changes the scale, the picture
  // is drawn again at the new one, still or not, and the toplevel told its logical size.
  void follow_scale() {
    const WindowScale scale = surface_->scale();
    if (scale == scale_) return;
    scale_ = scale;
    toplevel_->set_content_size(scale.logical_width, scale.logical_height);
    gate_.force();
    show_now_ = true;
  }

  // Waits up to `timeout_ms` for the compositor, the program thread or the repeat timer,
  // and handles what came.
  void wait_and_dispatch(int timeout_ms) {
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) lost_display();
    }
    short display_events = POLLIN;
    if (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display_);
        lost_display();
      }
      display_events |= POLLOUT;  // the socket is full: flush again once it drains
    }
    pollfd fds[] = {{wl_display_get_fd(display_), display_events, 0},
                    {wake_fd_, POLLIN, 0},
                    {keyboard_.repeat_fd(), POLLIN, 0}};
    if (poll(fds, std::size(fds), timeout_ms) < 0) {
      wl_display_cancel_read(display_);
      if (errno == EINTR) return;
      lost_display();
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      if (wl_display_read_events(display_) < 0) lost_display();
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) lost_display();
    if (client_decorations_asked_) decorate_in_client();
    follow_scale();
    keyboard_.update_repeat();

    if ((fds[1].revents & POLLIN) != 0) {
      std::uint64_t wakes = 0;
      if (read(wake_fd_, &wakes, sizeof wakes) < 0 && errno != EAGAIN) lost_display();
      if (const int code = host_.exit_code(); code != PollWakeHost::kRunning) end(code);
      if (host_.take_show_request()) show_now_ = true;
    }
    if ((fds[2].revents & POLLIN) != 0) keyboard_.repeat_due();
  }

  // The compositor left the decorations to the window: a libdecor frame takes over, on
  // a fresh surface (a surface that has had a buffer cannot take a new toplevel). The
  // window unmaps and maps again; the compositor gives the new one the keyboard.
  void decorate_in_client() {
    client_decorations_asked_ = false;
    toplevel_.reset();
    surface_ = std::make_unique<WindowSurface>(globals_);
    configured_ = false;
    gate_.force();
    toplevel_ = make_client_decorated_toplevel(display_, surface_->get(), globals_.shell.get(),
                                               identity_, *this);
    scale_ = {};
    follow_scale();
  }

  void seat_capabilities(wl_seat* seat, std::uint32_t capabilities) {
    const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has_keyboard && !keyboard_attached_) {
      keyboard_.attach(wl_seat_get_keyboard(seat));
    } else if (!has_keyboard && keyboard_attached_) {
      keyboard_.detach();
    }
    keyboard_attached_ = has_keyboard;
  }

  [[noreturn]] void lost_display() { end_for_lost_display(identity_.name); }

  // The compositor takes the window down with the connection; nothing is shut down
  // behind the still running program thread.
  [[noreturn]] void end(int exit_code) {
    wl_display_flush(display_);
    end_process_now(exit_code);
  }

  const Identity& identity_;
  wl_display* display_;
  HostedScreen& screen_;
  PollWakeHost& host_;
  const int wake_fd_;
  Globals& globals_;
  std::unique_ptr<WindowSurface> surface_;
  ShmBuffers buffers_;
  Keyboard keyboard_;
  std::unique_ptr<Toplevel> toplevel_;
  RepaintGate gate_;
  bool configured_ = false;
  bool show_now_ = false;
  bool keyboard_attached_ = false;
  bool client_decorations_asked_ = false;
  WindowScale scale_;  // the scale the window is drawn at
};

}  // namespace
}  // namespace wayland

std::optional<int> run_in_wayland_window(const Identity& identity, const Program& program) {
  using namespace wayland;
  // Without WAYLAND_DISPLAY libwayland would try "wayland-0"; only a named compositor counts.
  if (!environment_has("WAYLAND_DISPLAY") && !environment_has("WAYLAND_SOCKET"))
    return std::nullopt;
  Owned<wl_display> display(wl_display_connect(nullptr));
  if (!display) return std::nullopt;
  // A write to a compositor that has gone away must fail and be reported, not end the
  // process by SIGPIPE before it can say why.
  std::signal(SIGPIPE, SIG_IGN);

  Globals globals;
  static constexpr wl_registry_listener kRegistryListener = {
      .global =
          [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
             std::uint32_t version) {
            Globals& g = *static_cast<Globals*>(data);
            const std::string_view offered(interface);
            if (offered == wl_compositor_interface.name) {
              g.compositor.reset(bind<wl_compositor>(registry, name, wl_compositor_interface,
                                                     version, wanted_compositor_version()));
            } else if (offered == wl_shm_interface.name) {
              g.shm.reset(bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
            } else if (offered == xdg_wm_base_interface.name) {
              g.shell.reset(bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 1));
            } else if (offered == wl_seat_interface.name && !g.seat) {
              // 5: the keyboard's repeat_info and release.
              g.seat.reset(bind<wl_seat>(registry, name, wl_seat_interface, version, 5));
            } else if (offered == zxdg_decoration_manager_v1_interface.name) {
              g.decorations.reset(bind<zxdg_decoration_manager_v1>(
                  registry, name, zxdg_decoration_manager_v1_interface, version, 1));
            } else if (offered == wl_output_interface.name) {
              // 2: its scale; 3: its release. Monitors come and go while the window runs.
              g.outputs.push_back(std::make_unique<Output>(
                  bind<wl_output>(registry, name, wl_output_interface, version, 3), name));
            } else if (offered == wp_viewporter_interface.name) {
              g.viewporter.reset(
                  bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1));
            } else if (offered == wp_fractional_scale_manager_v1_interface.name) {
              g.fractional_scale.reset(bind<wp_fractional_scale_manager_v1>(
                  registry, name, wp_fractional_scale_manager_v1_interface, version, 1));
            }
          },
      .global_remove =
          [](void* data, wl_registry*, std::uint32_t name) {
            std::erase_if(
                static_cast<Globals*>(data)->outputs,
                [&](const std::unique_ptr<Output>& output) { return output->name == name; });
          }};
  Owned<wl_registry> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &kRegistryListener, &globals);
  if (wl_display_roundtrip(display.get()) < 0) {
    return report_open_failure(identity.name, "the compositor closed the connection");
  }
  if (!globals.compositor || !globals.shm || !globals.shell) {
    return report_open_failure(identity.name,
                               !globals.shell ? "the compositor offers no xdg-shell"
                                              : "the compositor offers no shared-memory buffers");
  }

  const Fd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (wake.get() < 0) return report_open_failure(identity.name, "no eventfd");
  PollWakeHost host(wake.get());
  // Lives until the process ends: the program thread holds it.
  auto screen = std::make_unique<HostedScreen>(host);
  Window window(identity, display.get(), globals, *screen, host, wake.get());
  if (wl_display_flush(display.get()) < 0 && errno != EAGAIN) end_for_lost_display(identity.name);
  screen->start_program_thread(program);
  window.run();
}

}  // namespace screen
