// make_icons: writes the application icon at every size the desktop asks for.
//
//   make_icons OUT_DIR NAME SIZE...   writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png
//
// Each size is drawn for itself (icon.hpp), not scaled from another.
#include <png.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "icon.hpp"

namespace {

// main refuses larger sides, so the RGBA buffer stays within 1024 * 1024 * 4 bytes, 4 MiB.
constexpr int kLargestSide = 1024;

// RGBA bytes of the icon, straight alpha.
std::vector<std::uint8_t> rgba(int side) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t argb : colour_pattern::icon::pixels(side)) {
    // The shifts take red, green, blue, then alpha, so 0xFF0000AA becomes the bytes 00 00 AA FF
    // whatever the host's byte order, as PNG_FORMAT_RGBA expects.
    for (const int shift : {16, 8, 0, 24}) out.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return out;
}

bool write_png(const std::filesystem::path& path, int side) {
  const std::vector<std::uint8_t> pixels = rgba(side);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGBA;
  // The zero after the path asks for no conversion to 8 bits; the zero after the buffer is the row
  // stride, meaning packed rows of side * 4 bytes, top row first.
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  if (!written) {
    std::cerr << "make_icons: cannot write " << path << ": " << image.message << '\n';
  }
  png_image_free(&image);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: make_icons OUT_DIR NAME SIZE...\n";
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  const std::string_view name = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    int side = 0;
    const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), side);
    // from_chars stops at the first character that is no digit, so the end test is what turns away
    // "48x".
    if (error != std::errc{} || end != arg.data() + arg.size() || side < 1 || side > kLargestSide) {
      std::cerr << "make_icons: not an icon size: " << arg << '\n';
      return 2;
    }
    const std::string size = std::string(arg) + "x" + std::string(arg);
    const std::filesystem::path dir = out_dir / size / "apps";
    std::filesystem::create_directories(dir);
    // The first failure ends the run; icons already written for earlier sizes stay on disk.
    if (!write_png(dir / (std::string(name) + ".png"), side)) return 1;
  }
  return 0;
}
