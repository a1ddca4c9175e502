#pragma once
// XRGB8888 shared-memory buffers for the window, 640 x 480 pixels at its scale, in a
// small pool that grows when the compositor holds every buffer (sway keeps the previous
// one while a configure is pending). Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace screen::wayland {

// One buffer: the compositor holds it from the commit that shows it until it releases it.
class ShmBuffer {
 public:
  ShmBuffer(wl_buffer* buffer, void* memory, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* wayland_buffer() const { return buffer_; }
  // Rows of width() pixels, back to back.
  std::uint32_t* pixels() const { return static_cast<std::uint32_t*>(memory_); }
  int width() const { return width_; }
  int height() const { return height_; }
  bool held() const { return held_; }
  void mark_held() { held_ = true; }

  static std::size_t bytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           sizeof(std::uint32_t);
  }

 private:
  wl_buffer* buffer_;
  void* memory_;
  int width_, height_;
  bool held_ = false;
};

class ShmBuffers {
 public:
  // Enough for every compositor tried (at most 3 were ever in use at once).
  static constexpr std::size_t kMaxBuffers = 4;

  // The memory's files are named after `program` (Identity::name), as tools that list a
  // process's files show them.
  ShmBuffers(wl_shm* shm, std::string_view program)
      : shm_(shm), file_name_(std::string(program) + "-pixels") {}

  // A buffer of `width` x `height` the compositor does not hold, made anew when it holds
  // them all; free buffers of another size (the scale changed) are let go. nullptr when
  // kMaxBuffers are held or no shared memory can be had.
  ShmBuffer* free_buffer(int width, int height);
  std::size_t size() const { return buffers_.size(); }

 private:
  wl_shm* shm_;
  std::string file_name_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace screen::wayland
