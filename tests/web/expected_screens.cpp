// Writes the screens the page's browser tests expect, from the same definitions the
// window's end-to-end tests use, so that both compare against one picture:
//   expected_screens OUT_DIR
// OUT_DIR/<case>.idx holds 640 x 480 palette indices, one byte each, row by row;
// OUT_DIR/palette.json the 0xRRGGBB colour of each index.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "expected_picture.hpp"
#include "screen.hpp"

namespace {

struct NamedScreen {
  const char* name;
  e2e::ExpectedPicture picture;
};

std::vector<NamedScreen> screens() {
  using e2e::auto_colours;
  using e2e::pattern_picture;
  const std::vector<screen::PaletteIndex> entered = {4, 12};
  return {
      {"count_prompt", e2e::count_prompt_picture()},
      {"count_prompt_12", e2e::count_prompt_picture("12")},
      // Fifteen keys fit the queue: "w" and the first fourteen digits of a flood.
      {"count_prompt_flooded", e2e::count_prompt_picture("12345678901234")},
      {"pattern_7", pattern_picture(auto_colours(7), 7.0f)},
      {"pattern_2.5", pattern_picture(auto_colours(2), 2.5f)},
      {"pattern_640", pattern_picture(auto_colours(640), 640.0f)},
      {"first_value_prompt_2", e2e::first_value_prompt_picture("2")},
      {"first_value_prompt_2_4", e2e::first_value_prompt_picture("2", "4")},
      {"pattern_entered_4_12", pattern_picture(entered, 2.0f)},
      {"end_prompt_7", e2e::end_prompt_picture(pattern_picture(auto_colours(7), 7.0f))},
  };
}

bool write_indices(const std::string& path, const e2e::ExpectedPicture& picture) {
  std::vector<char> bytes(screen::kPixelCount);
  for (int y = 0; y < screen::kHeight; ++y) {
    for (int x = 0; x < screen::kWidth; ++x) {
      bytes[screen::Framebuffer::index(x, y)] = static_cast<char>(picture.at(x, y));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool write_palette(const std::string& path) {
  std::ofstream out(path);
  out << '[';
  for (std::size_t i = 0; i < screen::kDefaultPalette.size(); ++i) {
    out << (i == 0 ? "" : ", ") << screen::kDefaultPalette[i];
  }
  out << "]\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = write_palette(dir + "/palette.json");
  for (const NamedScreen& s : screens()) ok = write_indices(dir + "/" + s.name + ".idx", s.picture) && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: could not write into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
