#pragma once
// A mouse of our own on the compositor's seat (wlroots' virtual pointer), kept for the
// whole test: made before the program starts, so the program has the pointer when it
// first looks at the seat, as it has a real one's.
#include <wayland-client.h>

#include <filesystem>
#include <memory>

struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace e2e {

class VirtualPointer {
 public:
  // Connects to the compositor at `socket`; throws when it cannot, or offers no
  // virtual pointer.
  explicit VirtualPointer(const std::filesystem::path& socket);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // Moves to (x, y) of the compositor's layout, `width` x `height` in its own (logical)
  // units, and clicks the left button there.
  void click(int x, int y, int width, int height);

 private:
  void sync();

  struct DisplayDeleter {
    void operator()(wl_display* d) const { wl_display_disconnect(d); }
  };

  std::unique_ptr<wl_display, DisplayDeleter> display_;
  wl_seat* seat_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

}  // namespace e2e
