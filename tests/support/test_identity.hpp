#pragma once
// The identity of no real program, for tests that start the desktop hosts: whatever a
// window then shows of a program's name, ids and icon can come only from this record.
// The app id and the X11 class differ, so that each reaches its own window system.
#include <array>
#include <cstdint>

#include "identity.hpp"

namespace test_support {

// 4 x 4 pixels, each of its own colour, opaque but for the first.
inline constexpr std::array<std::uint32_t, 16> kTestIconPixels = {
    0x00000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

inline constexpr screen::Identity kTestIdentity{
    .name = "screen_probe",
    .app_id = "org.example.ScreenProbe",
    .x11_class = "ScreenProbeClass",
    .icon = {.side = 4, .pixels = kTestIconPixels},
};

}  // namespace test_support
