/*
 * Drives a keyboard on the compositor's seat over a Wayland connection of its own. The constructor
 * compiles an xkb keymap, gives it to the compositor as text and keeps it, so that characters and
 * key names are looked up in the same map the compositor uses. A lookup yields a Stroke, an evdev
 * code with the modifiers to hold, and its events go through key(), which keeps state_ in step
 * with what was sent. Requests are queued by the Wayland library; sync() pushes them out and waits
 * for the compositor.
 */
#include "virtual_keyboard.hpp"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "input_time.hpp"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace e2e {
namespace {

// The modifier keys of "ctrl+", "alt+", "shift+" and "super+", by evdev code.
std::uint32_t modifier_code(std::string_view name) {
  if (name == "ctrl") return KEY_LEFTCTRL;
  if (name == "alt") return KEY_LEFTALT;
  if (name == "shift") return KEY_LEFTSHIFT;
  if (name == "super") return KEY_LEFTMETA;
  throw std::invalid_argument("no modifier " + std::string(name));
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(const std::filesystem::path& socket, const std::string& layout)
    : display_(wl_display_connect(socket.c_str())),
      context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  if (!display_) throw std::runtime_error("no compositor at " + socket.string());
  static constexpr wl_registry_listener kListener = {
      .global =
          [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
             std::uint32_t) {
            auto& self = *static_cast<VirtualKeyboard*>(data);
            const std::string_view offered(interface);
            // Only the first seat offered is bound, so a second one does not replace it.
            if (offered == wl_seat_interface.name && self.seat_ == nullptr) {
              self.seat_ =
                  static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            } else if (offered == zwp_virtual_keyboard_manager_v1_interface.name) {
              self.manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                  wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
            }
          },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display_.get());
  wl_registry_add_listener(registry, &kListener, this);
  // The compositor lists its globals in answer to the registry request; this wait runs the
  // listener, so seat_ and manager_ are settled before the check below.
  wl_display_roundtrip(display_.get());
  wl_registry_destroy(registry);
  if (seat_ == nullptr || manager_ == nullptr)
    throw std::runtime_error("the compositor offers no seat or no virtual keyboard");
  keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);

  // The evdev rules number keys as the evdev code plus 8, which the -8 and +8 elsewhere in this
  // file rely on.
  const xkb_rule_names names = {"evdev", "pc105", layout.c_str(), "", ""};
  keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap_) throw std::runtime_error("no keymap for layout " + layout);
  state_.reset(xkb_state_new(keymap_.get()));
  std::unique_ptr<char, decltype(&std::free)> text(
      xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
  // The size counts the terminating NUL, which belongs to the keymap text handed over.
  const std::size_t size = std::strlen(text.get()) + 1;
  const int fd = memfd_create("virtual-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text.get(), size) != static_cast<ssize_t>(size))
    throw std::runtime_error("no memory for the keymap");
  zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                 static_cast<std::uint32_t>(size));
  // The library duplicates a descriptor when it queues the request, so ours can be closed before
  // anything is sent.
  close(fd);
  sync();
}

VirtualKeyboard::~VirtualKeyboard() {
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  // Sends the destroy requests still queued; display_ disconnects only after this body has run.
  wl_display_flush(display_.get());
}

VirtualKeyboard::Stroke VirtualKeyboard::stroke_for_keysym(xkb_keysym_t sym,
                                                           std::vector<std::uint32_t> held) const {
  // The first key that gives `sym` as the keyboard stands (its locks: Num Lock decides
  // the keypad), by itself or with Shift.
  const screen::xkb::State shifted(xkb_state_new(keymap_.get()));
  const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_SHIFT);
  const auto mods = [&](xkb_state_component c) {
    return xkb_state_serialize_mods(state_.get(), c);
  };
  // A copy of the present state with Shift also down: locks and layout carry over, and state_
  // itself stays untouched.
  xkb_state_update_mask(shifted.get(), mods(XKB_STATE_MODS_DEPRESSED) | shift,
                        mods(XKB_STATE_MODS_LATCHED), mods(XKB_STATE_MODS_LOCKED), 0, 0,
                        xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get());
       key <= xkb_keymap_max_keycode(keymap_.get()); ++key) {
    // The lowest keycode wins, and each key is tried plain before shifted. On "us", "a" is found
    // at keycode 38, so the evdev code is 30; "A" is found at the same key with Shift added to
    // `held`. Modifiers already in `held` play no part in the lookup, so "ctrl+a" looks for a
    // plain "a".
    if (xkb_state_key_get_one_sym(state_.get(), key) == sym) return Stroke{key - 8, held};
    if (xkb_state_key_get_one_sym(shifted.get(), key) == sym) {
      held.push_back(KEY_LEFTSHIFT);
      return Stroke{key - 8, std::move(held)};
    }
  }
  throw std::invalid_argument("no key types keysym " + std::to_string(sym));
}

VirtualKeyboard::Stroke VirtualKeyboard::stroke(std::string_view name) const {
  std::vector<std::uint32_t> held;
  // Strips one modifier a turn: "ctrl+a" has its plus at 4, gives Ctrl and leaves "a", whose
  // single character ends the loop.
  for (std::size_t plus; name.size() > 1 && (plus = name.find('+')) != std::string_view::npos;) {
    held.push_back(modifier_code(name.substr(0, plus)));
    name.remove_prefix(plus + 1);
  }
  // Names are case-sensitive here: "a" and "A" are different keysyms, and "Return" must be spelt
  // so.
  const xkb_keysym_t sym = xkb_keysym_from_name(std::string(name).c_str(), XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) throw std::invalid_argument("no keysym " + std::string(name));
  return stroke_for_keysym(sym, std::move(held));
}

void VirtualKeyboard::type(std::string_view text, int delay_ms) {
  for (const char c : text) {
    // Each byte counts as one code point, U+0000 to U+00FF; the cast keeps bytes above 0x7F from
    // turning negative.
    send(stroke_for_keysym(xkb_utf32_to_keysym(static_cast<unsigned char>(c)), {}));
    pause(delay_ms);
  }
  sync();
}

void VirtualKeyboard::keys(const std::vector<std::string>& names, int delay_ms) {
  for (const std::string& name : names) {
    send(stroke(name));
    pause(delay_ms);
  }
  sync();
}

// With no delay the keys go out in one batch, faster than the program takes them.
void VirtualKeyboard::pause(int delay_ms) {
  if (delay_ms <= 0) return;
  // Without this the key could sit in the queue during the sleep, and the delay would not separate
  // the keys for the compositor.
  sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

void VirtualKeyboard::hold(std::string_view name) {
  const Stroke s = stroke(name);
  for (const std::uint32_t modifier : s.held) key(modifier, true);
  // Nothing lets the key go here, so state_ keeps any modifier pressed above, and later lookups
  // see it.
  key(s.code, true);
  sync();
}

void VirtualKeyboard::release(std::string_view name) {
  const Stroke s = stroke(name);
  key(s.code, false);
  std::for_each(s.held.rbegin(), s.held.rend(), [this](std::uint32_t m) { key(m, false); });
  sync();
}

// For "ctrl+a": Ctrl down, a down, a up, Ctrl up. Modifiers go up in reverse order and after the
// key, so the key is pressed and released under all of them. The caller must sync.
void VirtualKeyboard::send(const Stroke& s) {
  for (const std::uint32_t modifier : s.held) key(modifier, true);
  key(s.code, true);
  key(s.code, false);
  std::for_each(s.held.rbegin(), s.held.rend(), [this](std::uint32_t m) { key(m, false); });
}

// A key event, then the modifiers it changed as a modifiers request: the compositor
// passes on the modifiers the keyboard reports, not what it would make of the keys.
void VirtualKeyboard::key(std::uint32_t code, bool down) {
  zwp_virtual_keyboard_v1_key(
      keyboard_, input_time_ms(), code,
      down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // Every event sent has to be recorded here exactly once, or the masks below and later lookups no
  // longer fit the keys that are down.
  const xkb_state_component changed =
      xkb_state_update_key(state_.get(), code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  // A plain letter changes no modifier and sends nothing more; Ctrl going down does, with 4 as its
  // depressed mask.
  if ((changed & XKB_STATE_MODS_EFFECTIVE) != 0) {
    zwp_virtual_keyboard_v1_modifiers(
        keyboard_, xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE));
  }
}

// Returns once the compositor has taken everything sent.
void VirtualKeyboard::sync() {
  // The round trip also fails after a protocol error, so a request the compositor rejects surfaces
  // here.
  if (wl_display_roundtrip(display_.get()) < 0)
    throw std::runtime_error("the compositor closed the virtual keyboard's connection");
}

}  // namespace e2e
