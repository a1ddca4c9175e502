#pragma once
// Turns the published palette-index pixels into 32-bit 0x00RRGGBB pixels for a window.
// Reads only the published side of the framebuffer, so any thread may call it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "framebuffer.hpp"

namespace screen {

// `out` points at 480 rows of at least 640 pixels, `pitch` pixels apart.
void convert_to_xrgb(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                     std::uint32_t* out, std::size_t pitch);

// One palette lookup a pixel: what convert_to_xrgb does on a machine without AVX2 (ARM,
// older x86). Named here so that the tests hold it to the same pixels on every machine.
void convert_to_xrgb_plain(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                           std::uint32_t* out, std::size_t pitch);

// The same for a window at a whole `scale` of device pixels per pixel: each pixel a block
// of scale x scale device pixels of its colour, nothing smoothed. `out` points at
// 480 * scale rows of at least 640 * scale pixels, `pitch` pixels apart.
void convert_to_xrgb_scaled(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                            std::uint32_t* out, std::size_t pitch, int scale);

}  // namespace screen
