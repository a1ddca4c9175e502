#include "palette_convert.hpp"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace screen {

namespace {

constexpr int kWordsPerRow = kWidth / Framebuffer::kPixelsPerWord;
static_assert(kWordsPerRow % 4 == 0, "the shuffle path converts rows four words at a time");

#if defined(__x86_64__) || defined(__i386__)

// The palette cut into four byte planes (blue, green, red, top byte), so that one byte
// shuffle looks up one byte of many pixels at once; interleaving the four planes then
// gives whole 0x00RRGGBB pixels. Exact for any palette: every byte is looked up.
struct BytePlanes {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> bytes;

  explicit BytePlanes(const std::array<std::uint32_t, 16>& palette) {
    for (std::size_t plane = 0; plane < 4; ++plane) {
      for (std::size_t i = 0; i < 16; ++i) {
        bytes[plane][i] = static_cast<std::uint8_t>(palette[i] >> (8 * plane));
      }
    }
  }
};

__attribute__((target("avx2"))) void convert_avx2(const Framebuffer& pixels,
                                                  const std::array<std::uint32_t, 16>& palette,
                                                  std::uint32_t* out, std::size_t pitch) {
  const BytePlanes planes(palette);
  // The byte shuffle looks up within each 128-bit half, so both halves get the planes.
  const auto* plane = reinterpret_cast<const __m128i*>(planes.bytes.data());
  const __m256i blue = _mm256_broadcastsi128_si256(_mm_load_si128(plane + 0));
  const __m256i green = _mm256_broadcastsi128_si256(_mm_load_si128(plane + 1));
  const __m256i red = _mm256_broadcastsi128_si256(_mm_load_si128(plane + 2));
  const __m256i top = _mm256_broadcastsi128_si256(_mm_load_si128(plane + 3));
  const __m256i low_nibble = _mm256_set1_epi8(15);

  for (int y = 0; y < kHeight; ++y) {
    auto* dst = reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(y) * pitch);
    const int row = y * kWordsPerRow;
    for (int w = 0; w < kWordsPerRow; w += 4, dst += 4) {
      // Thirty-two pixels: 0..15 in the lower half, 16..31 in the upper.
      const __m256i index = _mm256_and_si256(
          _mm256_set_epi64x(static_cast<long long>(pixels.published_word(row + w + 3)),
                            static_cast<long long>(pixels.published_word(row + w + 2)),
                            static_cast<long long>(pixels.published_word(row + w + 1)),
                            static_cast<long long>(pixels.published_word(row + w))),
          low_nibble);
      const __m256i b = _mm256_shuffle_epi8(blue, index);
      const __m256i g = _mm256_shuffle_epi8(green, index);
      const __m256i r = _mm256_shuffle_epi8(red, index);
      const __m256i t = _mm256_shuffle_epi8(top, index);
      const __m256i bg_low = _mm256_unpacklo_epi8(b, g), bg_high = _mm256_unpackhi_epi8(b, g);
      const __m256i rt_low = _mm256_unpacklo_epi8(r, t), rt_high = _mm256_unpackhi_epi8(r, t);
      // Each holds four pixels of the lower half and the same four of the upper.
      const __m256i p0 = _mm256_unpacklo_epi16(bg_low, rt_low);    // 0..3, 16..19
      const __m256i p1 = _mm256_unpackhi_epi16(bg_low, rt_low);    // 4..7, 20..23
      const __m256i p2 = _mm256_unpacklo_epi16(bg_high, rt_high);  // 8..11, 24..27
      const __m256i p3 = _mm256_unpackhi_epi16(bg_high, rt_high);  // 12..15, 28..31
      _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
      _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
      _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
      _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
  }
}

#endif

}  // namespace

// One lookup per pixel: the definition the fast path has to match.
void convert_to_xrgb_plain(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                           std::uint32_t* out, std::size_t pitch) {
  for (int y = 0; y < kHeight; ++y) {
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * pitch;
    for (int w = 0; w < kWordsPerRow; ++w) {
      std::uint64_t word = pixels.published_word(y * kWordsPerRow + w);
      for (int p = 0; p < Framebuffer::kPixelsPerWord; ++p, word >>= 8) {
        *dst++ = palette[word & 15];
      }
    }
  }
}

void convert_to_xrgb(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                     std::uint32_t* out, std::size_t pitch) {
#if defined(__x86_64__) || defined(__i386__)
  // A refresh converts 1.2 MB; the shuffles take about twice the time of merely storing that much.
  if (__builtin_cpu_supports("avx2")) {
    convert_avx2(pixels, palette, out, pitch);
    return;
  }
#endif
  convert_to_xrgb_plain(pixels, palette, out, pitch);
}

void convert_to_xrgb_scaled(const Framebuffer& pixels, const std::array<std::uint32_t, 16>& palette,
                            std::uint32_t* out, std::size_t pitch, int scale) {
  const auto blocks = static_cast<std::size_t>(scale);
  // Each row converted into the start of the first device row of its block, ...
  convert_to_xrgb(pixels, palette, out, pitch * blocks);
  if (scale == 1) return;
  for (int y = 0; y < kHeight; ++y) {
    std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch * blocks;
    // ... widened in place from its right end, where no pixel is written before it is
    // read, ...
    for (int x = kWidth - 1; x >= 0; --x) {
      const std::uint32_t colour = row[x];
      std::fill_n(row + static_cast<std::size_t>(x) * blocks, blocks, colour);
    }
    // ... and copied down the block.
    for (std::size_t copy = 1; copy < blocks; ++copy) {
      std::copy_n(row, std::size_t{kWidth} * blocks, row + copy * pitch);
    }
  }
}

}  // namespace screen
