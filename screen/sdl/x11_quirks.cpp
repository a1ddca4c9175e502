// X11: an end of our own when the display goes away, and Ctrl and Alt taken from
// the X key press rather than from SDL's record.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "display_quirks.hpp"
#include "native/environment.hpp"
#include "native/process_end.hpp"

namespace screen {

namespace {

// Lost display connection. Xlib's own handler prints its notice and calls exit(), which
// runs static destructors under the still drawing program thread: end at once instead.
int on_display_lost(Display*) { end_for_lost_display(); }

}  // namespace

void DisplayQuirks::before_init() {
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
void DisplayQuirks::show_start_failure(const std::string&) {}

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
