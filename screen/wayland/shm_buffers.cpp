#include "shm_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "window_size.hpp"

namespace screen::wayland {

namespace {
constexpr std::size_t kBytes = std::size_t{kWindowWidth} * kWindowHeight * sizeof(std::uint32_t);
static_assert(ShmBuffer::kPitch == kWindowWidth);
}  // namespace

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* memory) : buffer_(buffer), memory_(memory) {
  static constexpr wl_buffer_listener kListener = {
      .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held_ = false; }};
  wl_buffer_add_listener(buffer_, &kListener, this);
}

ShmBuffer::~ShmBuffer() {
  wl_buffer_destroy(buffer_);
  munmap(memory_, kBytes);
}

ShmBuffer* ShmBuffers::free_buffer() {
  for (const auto& buffer : buffers_) {
    if (!buffer->held()) return buffer.get();
  }
  if (buffers_.size() >= kMaxBuffers) return nullptr;

  const int fd = memfd_create("colour_pattern-pixels", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(kBytes)) == 0) {
    memory = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(kBytes));
  wl_buffer* buffer = wl_shm_pool_create_buffer(
      pool, 0, kWindowWidth, kWindowHeight,
      kWindowWidth * static_cast<std::int32_t>(sizeof(std::uint32_t)), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory: the pool and our descriptor are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  buffers_.push_back(std::make_unique<ShmBuffer>(buffer, memory));
  return buffers_.back().get();
}

}  // namespace screen::wayland
