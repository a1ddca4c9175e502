// X11: an end of our own when the display goes away, the window's class from the
// program's identity, and Ctrl and Alt taken from the X key press rather than from
// SDL's record.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "display_quirks.hpp"
#include "native/environment.hpp"
#include "native/process_end.hpp"

namespace screen {

namespace {

// The name the lost display's line begins with. Xlib's handler is process-wide and is
// handed no context of ours, so the name waits for it here, set once before SDL_Init.
constinit std::string_view lost_display_name;

// Lost display connection. Xlib's own handler prints its notice and calls exit(), which
// runs static destructors under the still drawing program thread: end at once instead.
int on_display_lost(Display*) { end_for_lost_display(lost_display_name); }

}  // namespace

void DisplayQuirks::before_init(const Identity& identity) {
  lost_display_name = identity.name;
  // With no Wayland compositor named, only X can show the window; probing for Wayland
  // anyway would print its own complaints. SDL_VIDEODRIVER, when set, still decides.
  if (!environment_has("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Process-wide and needs no connection: a display lost during SDL_Init ends with our
  // message as well.
  XSetIOErrorHandler(on_display_lost);
  // A write to a display that has gone away must fail and reach that handler, not end
  // the process by SIGPIPE before it can say why.
  std::signal(SIGPIPE, SIG_IGN);
}

std::optional<std::string> DisplayQuirks::no_display_reason() {
  if (environment_has("WAYLAND_DISPLAY") || environment_has("SDL_VIDEODRIVER")) return std::nullopt;
  if (!environment_has("DISPLAY")) return "no display (DISPLAY is not set)";
  return std::string("no display (DISPLAY ") + std::getenv("DISPLAY") + " cannot be reached)";
}

// Started from a terminal or a desktop launcher, stderr is where X11 programs report.
void DisplayQuirks::show_start_failure(const Identity&, const std::string&) {}

// SDL names the class after the executable's file; a desktop shell ties the window to
// its desktop entry by the class the entry's StartupWMClass names, so the class is the
// identity's whatever the file is called. Both halves of WM_CLASS take it: a shell tries
// the instance first. Set while the window is unmapped, as window managers read it at
// the map. SDL's own SDL_VIDEO_X11_WMCLASS, where the user sets it, still wins.
void DisplayQuirks::name_window(SDL_Window* window, const Identity& identity) {
  if (identity.x11_class.empty() || environment_has("SDL_VIDEO_X11_WMCLASS")) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  std::string name(identity.x11_class), wm_class(identity.x11_class);  // Xlib's are not const
  XClassHint hint{name.data(), wm_class.data()};
  XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
}

void DisplayQuirks::ask_for_native_events(const char* driver) {
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
}

// SDL's own record of the modifiers can keep Ctrl or Alt "held": its X11 autorepeat
// test drops a release that a press of the same key follows within 2 ms. The X event
// of every press carries the true state (it reaches us just before SDL's key-down),
// so Ctrl and Alt count only when X confirms them, and Num Lock (Mod2, which decides
// what the keypad's keys mean) is taken from it as well.
void DisplayQuirks::track_modifiers(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT) return;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  if (msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == KeyPress) {
    native_key_state_ = msg.msg.x11.event.xkey.state;
  }
}

std::uint16_t DisplayQuirks::modifiers(std::uint16_t sdl_mod) const {
  if (!native_key_state_) return sdl_mod;
  std::uint16_t mod = sdl_mod;
  if ((*native_key_state_ & ControlMask) == 0) mod &= static_cast<std::uint16_t>(~KMOD_CTRL);
  if ((*native_key_state_ & Mod1Mask) == 0) mod &= static_cast<std::uint16_t>(~KMOD_ALT);
  if ((*native_key_state_ & Mod2Mask) != 0) {
    mod |= KMOD_NUM;
  } else {
    mod &= static_cast<std::uint16_t>(~KMOD_NUM);
  }
  return mod;
}

// No desktop-wide scale to follow: one device pixel per pixel.
int DisplayQuirks::pixel_scale(int) { return 1; }

}  // namespace screen
