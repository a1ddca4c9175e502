#pragma once
// The published pixels as 0x00RRGGBB for a buffer at a whole scale: each pixel a block of
// `scale` x `scale` device pixels of its palette colour, nothing smoothed.
#include <array>
#include <cstdint>

#include "core/framebuffer.hpp"

namespace screen::wayland {

// `out` holds 480 * scale rows of 640 * scale pixels, back to back.
void convert_scaled(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                    std::uint32_t* out, int scale);

}  // namespace screen::wayland
