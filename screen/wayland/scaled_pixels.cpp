#include "scaled_pixels.hpp"

#include <algorithm>
#include <cstddef>

#include "core/palette_convert.hpp"

namespace screen::wayland {

void convert_scaled(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                    std::uint32_t* out, int scale) {
  const std::size_t pitch = std::size_t{kWidth} * static_cast<std::size_t>(scale);
  // Each row converted into the start of the first device row of its block, ...
  convert_to_xrgb(pixels, palette, out, pitch * static_cast<std::size_t>(scale));
  if (scale == 1) return;
  for (int y = 0; y < kHeight; ++y) {
    std::uint32_t* row =
        out + static_cast<std::size_t>(y) * pitch * static_cast<std::size_t>(scale);
    // ... widened in place from its right end, where no pixel is written before it is
    // read, ...
    for (int x = kWidth - 1; x >= 0; --x) {
      const std::uint32_t colour = row[x];
      std::fill_n(row + static_cast<std::ptrdiff_t>(x) * scale, scale, colour);
    }
    // ... and copied down the block.
    for (int copy = 1; copy < scale; ++copy) {
      std::copy_n(row, pitch, row + static_cast<std::size_t>(copy) * pitch);
    }
  }
}

}  // namespace screen::wayland
