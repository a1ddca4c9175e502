// make_icons: draws the program's own picture on the headless screen and writes it as
// the application icon at every size the desktop asks for.
//
//   make_icons OUT_DIR NAME SIZE...   writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png
//
// The icon is the window after "7" Enter: a square taken from the middle of the
// screen, so it holds the mixed stripes above and the colour bar below, scaled down
// by averaging each target pixel's source block through the default palette.
#include <png.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "core/palette.hpp"
#include "headless/headless.hpp"
#include "main_cycle.hpp"

namespace {

constexpr int kCropSide = screen::kHeight - 1;  // pixel row 0 still holds the prompt's top
constexpr int kCropLeft = (screen::kWidth - kCropSide) / 2;
constexpr int kCropTop = 1;

struct Rgb {
  std::uint8_t r, g, b;
};

std::vector<Rgb> draw_picture() {
  screen::HeadlessScreen headless;
  headless.type("7\r");
  // One poll means one whole frame has been drawn.
  headless.run([](screen::Screen& s) { colour_pattern::run_program(s); }, 1);
  std::vector<Rgb> picture(static_cast<std::size_t>(screen::kPixelCount));
  for (int y = 0; y < screen::kHeight; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) {
      const std::uint32_t rgb = screen::kDefaultPalette[headless.pixel(x, y)];
      picture[screen::Framebuffer::index(x, y)] = {static_cast<std::uint8_t>(rgb >> 16),
                                                   static_cast<std::uint8_t>(rgb >> 8),
                                                   static_cast<std::uint8_t>(rgb)};
    }
  }
  return picture;
}

// RGB bytes of the crop at `side` x `side`, each pixel the mean of its source block.
std::vector<std::uint8_t> scale(const std::vector<Rgb>& picture, int side) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3);
  for (int ty = 0; ty < side; ++ty) {
    const int y0 = kCropTop + ty * kCropSide / side;
    const int y1 = kCropTop + (ty + 1) * kCropSide / side;
    for (int tx = 0; tx < side; ++tx) {
      const int x0 = kCropLeft + tx * kCropSide / side;
      const int x1 = kCropLeft + (tx + 1) * kCropSide / side;
      std::array<unsigned, 3> sum{};
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const Rgb p = picture[screen::Framebuffer::index(x, y)];
          sum[0] += p.r;
          sum[1] += p.g;
          sum[2] += p.b;
        }
      }
      const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (const unsigned channel : sum) {
        out.push_back(static_cast<std::uint8_t>((channel + count / 2) / count));
      }
    }
  }
  return out;
}

bool write_png(const std::filesystem::path& path, int side, const std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGB;
  const bool written =
      png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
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
  const std::vector<Rgb> picture = draw_picture();
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    int side = 0;
    const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), side);
    if (error != std::errc{} || end != arg.data() + arg.size() || side < 1 || side > kCropSide) {
      std::cerr << "make_icons: not an icon size: " << arg << '\n';
      return 2;
    }
    const std::string size = std::string(arg) + "x" + std::string(arg);
    const std::filesystem::path dir = out_dir / size / "apps";
    std::filesystem::create_directories(dir);
    if (!write_png(dir / (std::string(name) + ".png"), side, scale(picture, side))) {
      return 1;
    }
  }
  return 0;
}
