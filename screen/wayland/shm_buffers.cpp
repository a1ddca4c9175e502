/*
 * Hands out shared-memory pixel buffers, reusing one the compositor has released before making
 * another. A buffer goes out unheld; the caller marks it held once committed, and the release
 * event clears that mark during dispatch, so a later call can reuse or drop it.
 */
#include "shm_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace screen::wayland {

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* memory, int width, int height)
    : buffer_(buffer), memory_(memory), width_(width), height_(height) {
  static constexpr wl_buffer_listener kListener = {
      .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->held_ = false; }};
  // The listener keeps this address, so the object must never move; the pool holds it by
  // unique_ptr.
  wl_buffer_add_listener(buffer_, &kListener, this);
}

ShmBuffer::~ShmBuffer() {
  wl_buffer_destroy(buffer_);
  munmap(memory_, bytes(width_, height_));
}

ShmBuffer* ShmBuffers::free_buffer(int width, int height) {
  // A held buffer of another size stays and counts towards kMaxBuffers until a later call finds it
  // released.
  std::erase_if(buffers_, [&](const std::unique_ptr<ShmBuffer>& buffer) {
    return !buffer->held() && (buffer->width() != width || buffer->height() != height);
  });
  for (const auto& buffer : buffers_) {
    if (!buffer->held()) return buffer.get();
  }
  if (buffers_.size() >= kMaxBuffers) return nullptr;

  const std::size_t size = ShmBuffer::bytes(width, height);
  const int fd = memfd_create(file_name_.c_str(), MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  // Growing the empty file fills it with zeros; a failure leaves MAP_FAILED for the check below.
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(
      pool, 0, width, height, width * static_cast<std::int32_t>(sizeof(std::uint32_t)),
      WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory: the pool and our descriptor are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  buffers_.push_back(std::make_unique<ShmBuffer>(buffer, memory, width, height));
  return buffers_.back().get();
}

}  // namespace screen::wayland
