/*
 * Turns published framebuffer words into 32-bit colours, one palette lookup per pixel.
 */
#include "palette_convert.hpp"

namespace screen {

void convert_to_xrgb(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                     std::uint32_t* out, std::size_t pitch) {
  constexpr int kWordsPerRow = kWidth / Framebuffer::kPixelsPerWord;
  for (int y = 0; y < kHeight; ++y) {
    // `pitch` counts 32-bit elements, not bytes.
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * pitch;
    for (int w = 0; w < kWordsPerRow; ++w) {
      // The lowest byte is the leftmost pixel: a word ending in 0x0302 writes palette[2], then
      // palette[3].
      std::uint64_t word = pixels.published_word(y * kWordsPerRow + w);
      for (int p = 0; p < Framebuffer::kPixelsPerWord; ++p, word >>= 8) {
        *dst++ = palette[word & 15];
      }
    }
  }
}

}  // namespace screen
