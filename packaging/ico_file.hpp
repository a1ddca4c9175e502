#pragma once
// A Windows .ico file holding the program's icon at several sizes: 32-bit images with
// their alpha, each in the uncompressed bitmap form every Windows version reads.
#include <cstdint>
#include <span>
#include <vector>

#include "icon.hpp"

namespace colour_pattern::icon {

namespace ico_detail {

inline void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// One image: a bitmap header of twice the height (colour rows, then the mask's), the
// pixels bottom row first as B, G, R, A, then a 1-bit mask, 1 where transparent, its
// rows padded to 32 bits.
inline std::vector<std::uint8_t> ico_image(int side) {
  const std::vector<std::uint32_t> argb = pixels(side);
  const auto s = static_cast<std::uint32_t>(side);
  const std::uint32_t mask_row = (s + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, s);
  put32(out, 2 * s);
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // no compression
  put32(out, s * s * 4 + mask_row * s);
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, palette: none
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) put32(out, argb[static_cast<std::size_t>(y * side + x)]);
  }
  for (int y = side - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (int x = 0; x < side; ++x) {
      if ((argb[static_cast<std::size_t>(y * side + x)] >> 24) == 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace ico_detail

// The whole file: the directory of images, then the images. Sides from 1 to 256.
inline std::vector<std::uint8_t> ico_file(std::span<const int> sides) {
  using namespace ico_detail;
  std::vector<std::vector<std::uint8_t>> images;
  for (const int side : sides) images.push_back(ico_image(side));
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<unsigned>(images.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int side = sides[i];
    out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));  // 0 means 256
    out.push_back(static_cast<std::uint8_t>(side == 256 ? 0 : side));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace colour_pattern::icon
