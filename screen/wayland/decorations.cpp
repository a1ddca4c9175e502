// The two ways to the toplevel role: xdg-shell with the compositor's decorations, or
// libdecor's where the compositor offers none (weston, GNOME's mutter) or answers that
// the client draws them. libdecor is asked only then: it loads its drawing plugin
// (cairo, pango) at start, and without a plugin it still gives a working, undecorated
// window.
#include <libdecor.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "native/desktop_window.hpp"
#include "native/process_end.hpp"
#include "toplevel.hpp"
#include "window_size.hpp"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace screen::wayland {
namespace {

// The name libdecor's error line begins with. Its error callback is handed no context of
// ours (only the libdecor context, which carries none), so the name waits for it here,
// set by each frame before it starts libdecor.
constinit std::string_view libdecor_error_name;

class XdgToplevel final : public Toplevel {
 public:
  XdgToplevel(wl_surface* surface, xdg_wm_base* shell, zxdg_decoration_manager_v1* decorations,
              const Identity& identity, ToplevelEvents& events)
      : events_(events),
        xdg_surface_(xdg_wm_base_get_xdg_surface(shell, surface)),
        toplevel_(xdg_surface_get_toplevel(xdg_surface_)) {
    static constexpr xdg_surface_listener kSurfaceListener = {
        .configure = [](void* data, xdg_surface* xdg_surface, std::uint32_t serial) {
          // Every configure is answered with a commit at once: sway holds the previous
          // buffer until it sees one, and waits out a timeout otherwise.
          xdg_surface_ack_configure(xdg_surface, serial);
          static_cast<XdgToplevel*>(data)->events_.configured();
        }};
    static constexpr xdg_toplevel_listener kToplevelListener = {
        .configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
        .close = [](void* data,
                    xdg_toplevel*) { static_cast<XdgToplevel*>(data)->events_.close_requested(); },
        .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
        .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {}};
    xdg_surface_add_listener(xdg_surface_, &kSurfaceListener, this);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, kWindowTitle);
    // The protocol wants a C string; a string_view need not end in one.
    xdg_toplevel_set_app_id(toplevel_, std::string(identity.app_id).c_str());
    set_content_size(kWindowWidth, kWindowHeight);
    if (decorations != nullptr) {
      // Asked for, not granted: the compositor's answer may come at any time, before
      // the first configure or long after the window has shown (a rule that matches
      // the window once it maps).
      static constexpr zxdg_toplevel_decoration_v1_listener kDecorationListener = {
          .configure = [](void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
            if (mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE) {
              static_cast<XdgToplevel*>(data)->events_.client_decorations_asked();
            }
          }};
      decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations, toplevel_);
      zxdg_toplevel_decoration_v1_add_listener(decoration_, &kDecorationListener, this);
      zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    wl_surface_commit(surface);  // no buffer yet: asks for the first configure
  }

  // Equal minimum and maximum: the compositor keeps the window at the screen's size
  // (a tiling one floats it).
  void set_content_size(int width, int height) override {
    xdg_toplevel_set_min_size(toplevel_, width, height);
    xdg_toplevel_set_max_size(toplevel_, width, height);
  }

  ~XdgToplevel() override {
    if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdg_surface_);
  }
  XdgToplevel(const XdgToplevel&) = delete;
  XdgToplevel& operator=(const XdgToplevel&) = delete;

 private:
  ToplevelEvents& events_;
  xdg_surface* xdg_surface_;
  xdg_toplevel* toplevel_;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
};

struct ContextDeleter {
  void operator()(libdecor* context) const { libdecor_unref(context); }
};
struct FrameDeleter {
  void operator()(libdecor_frame* frame) const { libdecor_frame_unref(frame); }
};

class LibdecorToplevel final : public Toplevel {
 public:
  LibdecorToplevel(wl_display* display, wl_surface* surface, const Identity& identity,
                   ToplevelEvents& events)
      : events_(events), surface_(surface) {
    libdecor_error_name = identity.name;
    // libdecor keeps the pointers it is given: the tables outlive every frame. Their
    // reserved entries stay null.
    static libdecor_interface context_interface = [] {
      libdecor_interface table{};
      table.error = [](libdecor*, libdecor_error, const char* message) {
        std::fprintf(stderr, "%.*s: the window cannot be shown: %s\n",
                     static_cast<int>(libdecor_error_name.size()), libdecor_error_name.data(),
                     message);
        end_process_now(1);
      };
      return table;
    }();
    static libdecor_frame_interface frame_interface = [] {
      libdecor_frame_interface table{};
      table.configure = [](libdecor_frame*, libdecor_configuration* configuration, void* data) {
        // The content keeps its size whatever the configuration proposes; the commit
        // acknowledges the configure.
        auto& self = *static_cast<LibdecorToplevel*>(data);
        self.commit_size(configuration);
        self.configured_ = true;
        self.events_.configured();
      };
      table.close = [](libdecor_frame*, void* data) {
        static_cast<LibdecorToplevel*>(data)->events_.close_requested();
      };
      table.commit = [](libdecor_frame*, void* data) {
        wl_surface_commit(static_cast<LibdecorToplevel*>(data)->surface_);
      };
      table.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
      return table;
    }();
    context_.reset(libdecor_new(display, &context_interface));
    if (!context_) return;
    frame_.reset(libdecor_decorate(context_.get(), surface, &frame_interface, this));
    if (!frame_) return;
    libdecor_frame_set_title(frame_.get(), kWindowTitle);
    libdecor_frame_set_app_id(frame_.get(), std::string(identity.app_id).c_str());
    libdecor_frame_set_min_content_size(frame_.get(), width_, height_);
    libdecor_frame_set_max_content_size(frame_.get(), width_, height_);
    libdecor_frame_unset_capabilities(
        frame_.get(),
        static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
    libdecor_frame_map(frame_.get());
  }

  // Whether libdecor runs and has taken the surface into a frame of its own.
  bool has_frame() const { return frame_ != nullptr; }

  void set_content_size(int width, int height) override {
    width_ = width;
    height_ = height;
    libdecor_frame_set_min_content_size(frame_.get(), width, height);
    libdecor_frame_set_max_content_size(frame_.get(), width, height);
    // Unasked: libdecor sizes its title bar to the content at once.
    if (configured_) commit_size(nullptr);
  }

 private:
  void commit_size(libdecor_configuration* configuration) {
    libdecor_state* state = libdecor_state_new(width_, height_);
    libdecor_frame_commit(frame_.get(), state, configuration);
    libdecor_state_free(state);
  }

  ToplevelEvents& events_;
  wl_surface* surface_;
  int width_ = kWindowWidth, height_ = kWindowHeight;
  bool configured_ = false;
  std::unique_ptr<libdecor, ContextDeleter> context_;
  std::unique_ptr<libdecor_frame, FrameDeleter> frame_;
};

}  // namespace

std::unique_ptr<Toplevel> make_toplevel(wl_display* display, wl_surface* surface,
                                        xdg_wm_base* shell, zxdg_decoration_manager_v1* decorations,
                                        const Identity& identity, ToplevelEvents& events) {
  if (decorations == nullptr)
    return make_client_decorated_toplevel(display, surface, shell, identity, events);
  return std::make_unique<XdgToplevel>(surface, shell, decorations, identity, events);
}

std::unique_ptr<Toplevel> make_client_decorated_toplevel(wl_display* display, wl_surface* surface,
                                                         xdg_wm_base* shell,
                                                         const Identity& identity,
                                                         ToplevelEvents& events) {
  auto decorated = std::make_unique<LibdecorToplevel>(display, surface, identity, events);
  if (decorated->has_frame()) return decorated;
  // Where libdecor cannot start, a window without decorations.
  return std::make_unique<XdgToplevel>(surface, shell, nullptr, identity, events);
}

}  // namespace screen::wayland
