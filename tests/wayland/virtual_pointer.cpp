/*
 * Clicks through a virtual mouse on the compositor's seat, over a Wayland connection of its own.
 * The constructor binds the seat and the pointer manager from the registry and creates the
 * pointer, which then lasts as long as the object. A click queues motion and button events in
 * separate frames, and sync() sends them and waits until the compositor has handled them.
 */
#include "virtual_pointer.hpp"

#include <linux/input-event-codes.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "input_time.hpp"
#include "virtual-pointer-unstable-v1-client-protocol.h"

namespace e2e {

VirtualPointer::VirtualPointer(const std::filesystem::path& socket)
    : display_(wl_display_connect(socket.c_str())) {
  if (!display_) throw std::runtime_error("no compositor at " + socket.string());
  static constexpr wl_registry_listener kListener = {
      .global =
          [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
             std::uint32_t) {
            auto& self = *static_cast<VirtualPointer*>(data);
            const std::string_view offered(interface);
            if (offered == wl_seat_interface.name && self.seat_ == nullptr) {
              self.seat_ =
                  static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            } else if (offered == zwlr_virtual_pointer_manager_v1_interface.name) {
              self.manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                  wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            }
          },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display_.get());
  wl_registry_add_listener(registry, &kListener, this);
  // Runs the listener for the globals on offer, so both pointers are settled before the check.
  wl_display_roundtrip(display_.get());
  wl_registry_destroy(registry);
  if (seat_ == nullptr || manager_ == nullptr)
    throw std::runtime_error("the compositor offers no seat or no virtual pointer");
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
  // The compositor has processed the pointer's creation before the constructor returns.
  sync();
}

VirtualPointer::~VirtualPointer() {
  // The connection's end takes the pointer off the seat.
  zwlr_virtual_pointer_v1_destroy(pointer_);
  // A constructor that threw never leads here, so all three proxies are set; display_ disconnects
  // after this body.
  zwlr_virtual_pointer_manager_v1_destroy(manager_);
  wl_seat_destroy(seat_);
}

void VirtualPointer::click(int x, int y, int width, int height) {
  const auto u = [](int value) { return static_cast<std::uint32_t>(value); };
  // The position is sent as a fraction of the extent: (640, 180) in 1280 x 720 is halfway across
  // and a quarter down. Coordinates must not be negative, as the unsigned conversion would wrap
  // them.
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, input_time_ms(), u(x), u(y), u(width),
                                          u(height));
  // A frame closes a group of events that belong together; the motion gets its own, so the pointer
  // is in place before the press.
  zwlr_virtual_pointer_v1_frame(pointer_);
  for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
    zwlr_virtual_pointer_v1_button(pointer_, input_time_ms(), BTN_LEFT, state);
    zwlr_virtual_pointer_v1_frame(pointer_);
  }
  sync();
}

void VirtualPointer::sync() {
  if (wl_display_roundtrip(display_.get()) < 0)
    throw std::runtime_error("the compositor closed the virtual pointer's connection");
}

}  // namespace e2e
