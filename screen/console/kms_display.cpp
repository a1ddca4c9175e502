/*
 * Drives one display through KMS with two memory-mapped buffers. open() walks the cards until one
 * yields a connector, a CRTC, a mode and both buffers, and hands these to a KmsDisplay that owns
 * them. From then on paint() draws and either sets the CRTC or queues a flip, and handle_events()
 * clears flip_pending_ when that flip is done. release() and acquire() pass the display to another
 * console and back, and restore() puts the earlier picture back before the object goes.
 */
#include "kms_display.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xf86drm.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/palette_convert.hpp"

namespace screen {

namespace {

constexpr int kMaxCards = 16;

// One deleter for the four libdrm types: the overload for the pointer's type picks the matching
// free function.
struct ResourcesUnref {
  void operator()(drmModeRes* r) const { drmModeFreeResources(r); }
  void operator()(drmModeConnector* c) const { drmModeFreeConnector(c); }
  void operator()(drmModeEncoder* e) const { drmModeFreeEncoder(e); }
  void operator()(drmModeCrtc* c) const { drmModeFreeCrtc(c); }
};
template <typename T>
using DrmPtr = std::unique_ptr<T, ResourcesUnref>;

// The mode a connector's display would show: its preferred one, else its first.
const drmModeModeInfo* preferred_mode(const drmModeConnector& connector) {
  for (int i = 0; i < connector.count_modes; ++i) {
    if ((connector.modes[i].type & DRM_MODE_TYPE_PREFERRED) != 0) return &connector.modes[i];
  }
  return connector.count_modes > 0 ? &connector.modes[0] : nullptr;
}

}  // namespace

struct KmsDisplay::Found {
  std::uint32_t connector = 0;
  std::uint32_t crtc = 0;
  drmModeModeInfo mode{};
  ScreenPlacement placement{};
  // A plain pointer: the KmsDisplay built from this takes it over and frees it.
  drmModeCrtcPtr saved = nullptr;
};

std::unique_ptr<KmsDisplay> KmsDisplay::open(std::string& why_not) {
  why_not = "no DRM device (/dev/dri/card*)";
  for (int card = 0; card < kMaxCards; ++card) {
    const std::string path = "/dev/dri/card" + std::to_string(card);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      // A missing number is passed over silently, as card numbers may have gaps; another error
      // replaces the reason reported so far.
      if (errno != ENOENT) why_not = path + ": " + std::strerror(errno);
      continue;
    }
    uint64_t dumb = 0;
    const DrmPtr<drmModeRes> resources(drmModeGetResources(fd));
    if (!resources || drmGetCap(fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || dumb == 0) {
      close(fd);  // a GPU that only renders: no display of its own
      continue;
    }
    // Opened while no one holds the display, the device is ours to set; at a console a
    // display server holds elsewhere, it is not.
    if (!drmIsMaster(fd) && drmSetMaster(fd) != 0) {
      why_not = path + " is held by another program";
      close(fd);
      continue;
    }
    Found found;
    bool too_small = false;
    // A zero found.crtc means nothing usable yet; the first connector that passes all the tests
    // ends the search.
    for (int c = 0; c < resources->count_connectors && found.crtc == 0; ++c) {
      const DrmPtr<drmModeConnector> connector(drmModeGetConnector(fd, resources->connectors[c]));
      if (!connector || connector->connection != DRM_MODE_CONNECTED) continue;
      // The CRTC that lights it now, in the mode the console set; else one it can have.
      DrmPtr<drmModeCrtc> crtc;
      if (connector->encoder_id != 0) {
        const DrmPtr<drmModeEncoder> encoder(drmModeGetEncoder(fd, connector->encoder_id));
        if (encoder && encoder->crtc_id != 0) crtc.reset(drmModeGetCrtc(fd, encoder->crtc_id));
      }
      const drmModeModeInfo* mode = nullptr;
      std::uint32_t crtc_id = 0;
      if (crtc && crtc->mode_valid) {
        mode = &crtc->mode;
        crtc_id = crtc->crtc_id;
      } else {
        mode = preferred_mode(*connector);
        for (int e = 0; e < connector->count_encoders && crtc_id == 0; ++e) {
          const DrmPtr<drmModeEncoder> encoder(drmModeGetEncoder(fd, connector->encoders[e]));
          for (int i = 0; encoder && i < resources->count_crtcs; ++i) {
            // Bit i stands for position i in the resources' CRTC list, not for a CRTC id: a mask
            // of binary 10 picks crtcs[1].
            if ((encoder->possible_crtcs & (1U << i)) != 0) {
              crtc_id = resources->crtcs[i];
              break;
            }
          }
        }
      }
      if (mode == nullptr || crtc_id == 0) continue;
      // At 1920 x 1080 the scale is min(3, 2) = 2, so the 1280 x 960 picture starts at column 320,
      // row 60.
      const std::optional<ScreenPlacement> placement = place_screen(mode->hdisplay, mode->vdisplay);
      if (!placement) {
        too_small = true;
        continue;
      }
      found.connector = connector->connector_id;
      found.crtc = crtc_id;
      found.mode = *mode;
      found.placement = *placement;
      found.saved = crtc && crtc->mode_valid ? crtc.release() : nullptr;
    }
    if (found.crtc == 0) {
      why_not = path + (too_small ? ": the display is smaller than 640 x 480"
                                  : ": no display is connected");
      close(fd);
      continue;
    }
    // The display now owns fd and the saved CRTC. That is why the failure below does not close fd:
    // the destructor does, and it also frees whatever the buffers had got.
    auto display = std::unique_ptr<KmsDisplay>(new KmsDisplay(fd, path, found));
    if (!display->make_buffer(display->buffers_[0]) ||
        !display->make_buffer(display->buffers_[1])) {
      why_not = path + ": no buffer of " + std::to_string(display->width()) + " x " +
                std::to_string(display->height()) + " pixels";
      continue;
    }
    return display;
  }
  return nullptr;
}

KmsDisplay::KmsDisplay(int fd, std::string path, const Found& found)
    : fd_(fd),
      path_(std::move(path)),
      connector_(found.connector),
      crtc_(found.crtc),
      mode_(found.mode),
      placement_(found.placement),
      saved_(found.saved) {}

// Each buffer is undone in reverse order of its making, and a field still zero or null marks a
// step never reached. The console's picture is not put back here; restore() has to run first.
KmsDisplay::~KmsDisplay() {
  for (Buffer& buffer : buffers_) {
    if (buffer.pixels != nullptr) munmap(buffer.pixels, buffer.size);
    if (buffer.fb != 0) drmModeRmFB(fd_, buffer.fb);
    if (buffer.handle != 0) drmModeDestroyDumbBuffer(fd_, buffer.handle);
  }
  if (saved_ != nullptr) drmModeFreeCrtc(saved_);
  close(fd_);
}

// A failure returns with the fields filled so far, which the destructor uses to clean up. The
// driver chooses the pitch, and it may be more than 4 bytes times the width.
bool KmsDisplay::make_buffer(Buffer& buffer) {
  if (drmModeCreateDumbBuffer(fd_, mode_.hdisplay, mode_.vdisplay, 32, 0, &buffer.handle,
                              &buffer.pitch, &buffer.size) != 0) {
    return false;
  }
  if (drmModeAddFB(fd_, mode_.hdisplay, mode_.vdisplay, 24, 32, buffer.pitch, buffer.handle,
                   &buffer.fb) != 0) {
    return false;
  }
  std::uint64_t offset = 0;
  if (drmModeMapDumbBuffer(fd_, buffer.handle, &offset) != 0) return false;
  void* map = mmap(nullptr, buffer.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                   static_cast<off_t>(offset));
  if (map == MAP_FAILED) return false;
  buffer.pixels = static_cast<std::uint32_t*>(map);
  // Black around the picture, painted once: only the picture's own rows change.
  std::memset(buffer.pixels, 0, buffer.size);
  return true;
}

bool KmsDisplay::paint(const Framebuffer& pixels, const Palette& palette) {
  // After a retake neither buffer is known to be on screen, so the current one is used again;
  // otherwise the two alternate. Starting from shown_ 0, the pictures go to buffers 0, 1, 0.
  const std::size_t next = retake_ ? shown_ : 1 - shown_;
  Buffer& buffer = buffers_[next];
  const std::size_t pitch = buffer.pitch / sizeof(std::uint32_t);
  // The pitch is counted in pixels here. With 1920 pixels a row, top 60 and left 320, the picture
  // starts at 60 * 1920 + 320 = 115520.
  std::uint32_t* origin = buffer.pixels + static_cast<std::size_t>(placement_.top) * pitch +
                          static_cast<std::size_t>(placement_.left);
  convert_to_xrgb_scaled(pixels, palette, origin, pitch, placement_.scale);
  if (retake_) {
    std::uint32_t connector = connector_;
    if (drmModeSetCrtc(fd_, crtc_, buffer.fb, 0, 0, &connector, 1, &mode_) != 0) return false;
    retake_ = false;
    // Setting the CRTC sends no flip event, so there is nothing to wait for.
    flip_pending_ = false;
  } else {
    // The flip happens at a later vertical blank, and the kernel refuses another until then, so
    // callers check flip_pending() first. `this` comes back as the handler's data, so the object
    // must stay at its address.
    if (drmModePageFlip(fd_, crtc_, buffer.fb, DRM_MODE_PAGE_FLIP_EVENT, this) != 0) return false;
    flip_pending_ = true;
  }
  // Reached only on success: after a refusal shown_ still names the earlier buffer.
  shown_ = next;
  return true;
}

bool KmsDisplay::handle_events() {
  drmEventContext context{};
  // libdrm calls page_flip_handler only from version 2 of this structure on.
  context.version = 2;
  context.page_flip_handler = [](int, unsigned, unsigned, unsigned, void* data) {
    static_cast<KmsDisplay*>(data)->flip_pending_ = false;
  };
  // An interrupted read, or one with nothing to take, does not count as losing the device.
  if (drmHandleEvent(fd_, &context) != 0) return errno == EAGAIN || errno == EINTR;
  return true;
}

void KmsDisplay::release() { drmDropMaster(fd_); }

bool KmsDisplay::acquire() {
  // Another program may have changed the CRTC meanwhile, so the next paint sets it in full.
  retake_ = true;
  // A flip that was under way when the display went elsewhere says nothing any more.
  flip_pending_ = false;
  return drmSetMaster(fd_) == 0;
}

void KmsDisplay::restore() {
  if (saved_ != nullptr) {
    std::uint32_t connector = connector_;
    // Must come before the drop below, since only the DRM master may set a CRTC.
    drmModeSetCrtc(fd_, saved_->crtc_id, saved_->buffer_id, saved_->x, saved_->y, &connector, 1,
                   &saved_->mode);
  }
  drmDropMaster(fd_);
}

}  // namespace screen
