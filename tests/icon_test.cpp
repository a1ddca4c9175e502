// The program's icon at each size it is installed in, and the .ico made from it.
#include "icon.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "ico_file.hpp"

namespace {

using colour_pattern::icon::pixel;

constexpr std::uint32_t kTransparent = 0;
constexpr std::uint32_t opaque(int palette_index) {
  return 0xFF000000u | screen::kDefaultPalette[static_cast<std::size_t>(palette_index)];
}

struct Size {
  int side;
  int colours;        // palette indices 1 .. colours in stripes and boxes
  bool whole_screen;  // the 4:3 picture, letterboxed, rather than the full square
};

constexpr Size kSizes[] = {{16, 4, false}, {24, 6, false}, {32, 6, false}, {48, 7, true},
                           {64, 7, true},  {128, 7, true}, {256, 7, true}};

// The rows where the icon is opaque, as [first, last].
std::pair<int, int> opaque_rows(int side) {
  int first = side, last = -1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if ((pixel(side, x, y) >> 24) != 0) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
    }
  }
  return {first, last};
}

TEST(Icon, EverySizeShowsStripesOfItsColoursAboveABarOfOneBoxEach) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(::testing::Message() << size.side << " px");
    const int s = size.side;
    const auto [top, bottom] = opaque_rows(s);
    if (size.whole_screen) {
      // The screen's 4:3, not a square crop of it; clear above and below.
      EXPECT_EQ(bottom - top + 1, s * 3 / 4);
      EXPECT_EQ(pixel(s, s / 2, 0), kTransparent);
      EXPECT_EQ(pixel(s, s / 2, s - 1), kTransparent);
    } else {
      EXPECT_EQ(top, 0);
      EXPECT_EQ(bottom, s - 1);
    }
    // The bar: along a row just above the frame, one box per colour, left to right,
    // each wide enough to see.
    const int frame = size.whole_screen ? std::max(1, s / 64) : 1;
    const int bar_row = bottom - frame;
    std::vector<std::pair<std::uint32_t, int>> boxes;  // colour, width
    for (int x = 0; x < s; ++x) {
      const std::uint32_t p = pixel(s, x, bar_row);
      if (p == opaque(0)) continue;  // the frame
      if (boxes.empty() || boxes.back().first != p) boxes.emplace_back(p, 0);
      ++boxes.back().second;
    }
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(size.colours));
    for (int k = 0; k < size.colours; ++k) {
      EXPECT_EQ(boxes[static_cast<std::size_t>(k)].first, opaque(k + 1)) << "box " << k + 1;
      EXPECT_GE(boxes[static_cast<std::size_t>(k)].second, 3) << "box " << k + 1;
    }
    // The stripes: in a row of the upper half every colour appears, in runs as wide as
    // the size can afford (2 px while small), each next colour following the last.
    const int stripe_row = top + (bottom - top) / 3;
    std::set<std::uint32_t> seen;
    std::vector<int> runs;
    std::uint32_t previous = 0;
    for (int x = frame; x < s - frame; ++x) {
      const std::uint32_t p = pixel(s, x, stripe_row);
      seen.insert(p);
      if (p == previous) {
        ++runs.back();
      } else {
        runs.push_back(1);
      }
      previous = p;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(size.colours));
    for (int k = 1; k <= size.colours; ++k) EXPECT_TRUE(seen.contains(opaque(k))) << k;
    runs.pop_back();  // the runs cut by the frame
    runs.erase(runs.begin());
    for (const int run : runs) EXPECT_EQ(run, size.whole_screen ? 1 : 2);
  }
}

TEST(Icon, TheWindowsIconIsThe32PixelIcon) {
  EXPECT_EQ(std::vector<std::uint32_t>(colour_pattern::icon::kWindowIcon.begin(),
                                       colour_pattern::icon::kWindowIcon.end()),
            colour_pattern::icon::pixels(colour_pattern::icon::kWindowIconSide));
}

// Little-endian fields of the file.
struct Reader {
  const std::vector<std::uint8_t>& bytes;
  std::uint32_t u8(std::size_t at) const { return bytes.at(at); }
  std::uint32_t u16(std::size_t at) const { return u8(at) | u8(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
};

TEST(IcoFile, HoldsEverySizeWithItsPixelsAlphaAndMask) {
  const std::vector<int> sides = {16, 32, 48, 256};
  const std::vector<std::uint8_t> file = colour_pattern::icon::ico_file(sides);
  const Reader r{file};
  ASSERT_EQ(r.u16(0), 0u);
  ASSERT_EQ(r.u16(2), 1u);  // an icon
  ASSERT_EQ(r.u16(4), sides.size());
  std::size_t expected_offset = 6 + 16 * sides.size();
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const int side = sides[i];
    SCOPED_TRACE(::testing::Message() << side << " px");
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(r.u8(entry), static_cast<std::uint32_t>(side % 256));  // 0 stands for 256
    EXPECT_EQ(r.u8(entry + 1), static_cast<std::uint32_t>(side % 256));
    EXPECT_EQ(r.u16(entry + 6), 32u);
    const std::uint32_t size = r.u32(entry + 8);
    const std::uint32_t offset = r.u32(entry + 12);
    EXPECT_EQ(offset, expected_offset);
    expected_offset += size;
    ASSERT_LE(offset + size, file.size());
    // The bitmap: its header, the colour rows bottom up, then the mask rows.
    EXPECT_EQ(r.u32(offset), 40u);
    EXPECT_EQ(r.u32(offset + 4), static_cast<std::uint32_t>(side));
    EXPECT_EQ(r.u32(offset + 8), static_cast<std::uint32_t>(2 * side));
    EXPECT_EQ(r.u16(offset + 14), 32u);
    const std::size_t mask_row = (static_cast<std::size_t>(side) + 31) / 32 * 4;
    const std::size_t colours = offset + 40;
    const std::size_t mask = colours + static_cast<std::size_t>(side * side) * 4;
    EXPECT_EQ(size, 40 + side * side * 4 + mask_row * side);
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
      const auto stored_row = static_cast<std::size_t>(side - 1 - y);
      for (int x = 0; x < side; ++x) {
        const std::uint32_t want = pixel(side, x, y);
        const std::uint32_t bgra = r.u32(colours + (stored_row * side + x) * 4);
        const bool masked = (r.u8(mask + stored_row * mask_row + x / 8) >> (7 - x % 8) & 1) != 0;
        wrong += (bgra != want || masked != (want >> 24 == 0)) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(expected_offset, file.size());
}

}  // namespace
