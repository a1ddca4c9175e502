#pragma once
// The 16 screen colours.
#include <array>
#include <cstdint>

namespace screen {

// A pixel's colour: an index into the palette, 0..15.
using PaletteIndex = std::uint8_t;

// 0xRRGGBB of each palette index.
using Palette = std::array<std::uint32_t, 16>;

// The standard default palette of the 16-colour mode.
inline constexpr Palette kDefaultPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace screen
