#pragma once
// The display as KMS offers it: the first DRM device with a lit, connected display, kept
// in the mode it has, and two dumb buffers of that size that take turns on its CRTC
// (one shown, one painted), so that a picture never shows half drawn.
#include <xf86drmMode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/framebuffer.hpp"
#include "core/palette.hpp"
#include "screen_placement.hpp"

namespace screen {

class KmsDisplay {
 public:
  // The first /dev/dri/card* with a connected display that can show 640 x 480, its
  // buffers made; nothing shown on it yet. Null with the reason in `why_not` otherwise.
  static std::unique_ptr<KmsDisplay> open(std::string& why_not);
  ~KmsDisplay();
  KmsDisplay(const KmsDisplay&) = delete;
  KmsDisplay& operator=(const KmsDisplay&) = delete;

  int fd() const { return fd_; }
  // Its device file, which goes away with the device.
  const std::string& path() const { return path_; }
  int width() const { return mode_.hdisplay; }
  int height() const { return mode_.vdisplay; }
  ScreenPlacement placement() const { return placement_; }

  // The display changed hands (the first picture, a return from another console): the
  // next paint sets the CRTC afresh rather than flipping.
  void retake() { retake_ = true; }
  // A flip went out and its picture is not on screen yet: no paint until it is.
  bool flip_pending() const { return flip_pending_; }

  // Paints the pixels into the buffer not shown and shows it. False when the device
  // refused (the screen is lost, or this console no longer holds it).
  bool paint(const Framebuffer& pixels, const Palette& palette);
  // The device's fd is readable: takes its events (a flip done). False when it is gone.
  bool handle_events();

  // Another console takes the display, and gives it back.
  void release();
  bool acquire();
  // The CRTC as the console had it before: its own framebuffer and mode.
  void restore();

 private:
  struct Buffer {
    std::uint32_t handle = 0;
    std::uint32_t fb = 0;
    std::uint32_t pitch = 0;
    std::uint64_t size = 0;
    std::uint32_t* pixels = nullptr;
  };
  struct Found;
  KmsDisplay(int fd, std::string path, const Found& found);
  bool make_buffer(Buffer& buffer);

  int fd_;
  std::string path_;
  std::uint32_t connector_;
  std::uint32_t crtc_;
  drmModeModeInfo mode_;
  ScreenPlacement placement_;
  // What the console showed before, for restore(); null where the CRTC was off.
  drmModeCrtcPtr saved_ = nullptr;
  std::array<Buffer, 2> buffers_{};
  std::size_t shown_ = 0;
  bool retake_ = true;
  bool flip_pending_ = false;
};

}  // namespace screen
