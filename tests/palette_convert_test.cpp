// Refresh conversion: published palette indices to 0x00RRGGBB, pixel for pixel the
// same as looking each one up in the palette.
#include "core/palette_convert.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framebuffer.hpp"
#include "core/palette.hpp"
#include "screen.hpp"

namespace {

using Palette = std::array<std::uint32_t, 16>;

// Every byte of every entry differs, top byte included, so a mixed-up colour plane shows.
Palette scrambled_palette() {
  Palette palette{};
  std::uint32_t value = 0x9E3779B9u;
  for (auto& entry : palette) {
    entry = value;
    value = value * 1664525u + 1013904223u;
  }
  return palette;
}

class PaletteConvert : public ::testing::Test {
 protected:
  // Neighbouring pixels differ, every index meets every position within a word, and
  // some bytes carry bits above the palette index, which the lookup ignores.
  void SetUp() override {
    for (int y = 0; y < screen::kHeight; ++y) {
      for (int x = 0; x < screen::kWidth; ++x) {
        const int index = (x * 7 + y * 3 + x / 16) & 15;
        const int high_bits = ((x + y) % 5 == 0) ? ((x * 13 + y) & 0xF0) : 0;
        pixels->set(x, y, static_cast<screen::PaletteIndex>(index | high_bits));
      }
    }
  }

  std::uint32_t plain_lookup(const Palette& palette, int x, int y) const {
    return palette[pixels->published_at(x, y) & 15];
  }

  std::unique_ptr<screen::Framebuffer> pixels = std::make_unique<screen::Framebuffer>();
};

// Both the conversion this machine picks (the AVX2 shuffles on most x86 machines) and the
// one-lookup-a-pixel one that ARM and older x86 machines run, whichever this machine is.
TEST_F(PaletteConvert, EqualsThePlainLookupAndLeavesThePaddingAlone) {
  constexpr std::uint32_t kGuard = 0xDEADBEEFu;
  struct Case {
    const char* name;
    Palette palette;
    std::size_t pitch;
  };
  const Case cases[] = {
      {"default palette, tight rows", screen::kDefaultPalette, screen::kWidth},
      {"scrambled palette, tight rows", scrambled_palette(), screen::kWidth},
      {"scrambled palette, odd pitch", scrambled_palette(), screen::kWidth + 3},
  };
  using Conversion =
      void (*)(const screen::Framebuffer&, const Palette&, std::uint32_t*, std::size_t);
  const struct {
    const char* name;
    Conversion convert;
  } conversions[] = {{"this machine's conversion", screen::convert_to_xrgb},
                     {"one lookup a pixel", screen::convert_to_xrgb_plain}};
  for (const auto& conversion : conversions) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(conversion.name) + ", " + c.name);
      std::vector<std::uint32_t> out(c.pitch * screen::kHeight + 1, kGuard);
      conversion.convert(*pixels, c.palette, out.data(), c.pitch);
      int wrong = 0;
      for (int y = 0; y < screen::kHeight; ++y) {
        for (std::size_t x = 0; x < c.pitch; ++x) {
          const std::uint32_t got = out[static_cast<std::size_t>(y) * c.pitch + x];
          const std::uint32_t want =
              x < screen::kWidth ? plain_lookup(c.palette, static_cast<int>(x), y) : kGuard;
          if (got != want && ++wrong <= 5) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << "): 0x" << std::hex << got
                          << ", want 0x" << want;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(out.back(), kGuard);
    }
  }
}

// At a scale each pixel is a whole block of its colour: a block one device pixel too wide,
// a row shifted or a write into a row's padding shows, as does one past the last block.
TEST_F(PaletteConvert, AtAScaleEachPixelIsAWholeBlockAndThePaddingIsLeftAlone) {
  constexpr std::uint32_t kGuard = 0xDEADBEEFu;
  const Palette palette = scrambled_palette();
  struct Case {
    int scale;
    std::size_t padding;  // pixels past each device row's 640 * scale
  } cases[] = {{1, 0}, {2, 0}, {2, 5}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + ", padding " + std::to_string(c.padding));
    const auto scale = static_cast<std::size_t>(c.scale);
    const std::size_t width = screen::kWidth * scale, height = screen::kHeight * scale;
    const std::size_t pitch = width + c.padding;
    std::vector<std::uint32_t> out(pitch * height + 1, kGuard);
    screen::convert_to_xrgb_scaled(*pixels, palette, out.data(), pitch, c.scale);
    int wrong = 0;
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < pitch; ++x) {
        const std::uint32_t got = out[y * pitch + x];
        const std::uint32_t want = x < width ? plain_lookup(palette, static_cast<int>(x / scale),
                                                            static_cast<int>(y / scale))
                                             : kGuard;
        if (got != want && ++wrong <= 5) {
          ADD_FAILURE() << "device pixel (" << x << ", " << y << "): 0x" << std::hex << got
                        << ", want 0x" << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.back(), kGuard) << "written past the last block";
  }
}

TEST_F(PaletteConvert, ShowsAChangedPixelAtTheNextConversion) {
  std::vector<std::uint32_t> out(screen::kPixelCount);
  pixels->set(639, 479, 14);
  pixels->set(0, 0, 9);
  screen::convert_to_xrgb(*pixels, screen::kDefaultPalette, out.data(), screen::kWidth);
  EXPECT_EQ(out.front(), screen::kDefaultPalette[9]);
  EXPECT_EQ(out.back(), screen::kDefaultPalette[14]);
}

}  // namespace
