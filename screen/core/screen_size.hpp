#pragma once
// The screen's size in pixels.

namespace screen {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kPixelCount = kWidth * kHeight;

}  // namespace screen
