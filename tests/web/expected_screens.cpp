// Writes the screens the page's browser tests expect, from the same definitions the
// window's end-to-end tests use, so that both compare against one picture:
//   expected_screens OUT_DIR
// OUT_DIR/<case>.idx holds 640 x 480 palette indices, one byte each, row by row;
// OUT_DIR/palette.json the 0xRRGGBB colour of each index.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/palette.hpp"
#include "expected_screen.hpp"
#include "screen.hpp"

namespace {

struct NamedScreen {
  const char* name;
  expected::Picture picture;
};

std::vector<NamedScreen> screens() {
  using expected::auto_colours;
  using expected::frame;
  const std::vector<screen::PaletteIndex> entered = {4, 12};
  return {
      {"count_prompt", expected::count_prompt()},
      {"count_prompt_12", expected::count_prompt("12")},
      {"count_prompt_1.5", expected::count_prompt("1.5")},
      // Fifteen keys fit the queue: "w" and the first fourteen digits of a flood.
      {"count_prompt_flooded", expected::count_prompt("12345678901234")},
      // Typed while the page loads: the fifteen digits the queue holds.
      {"count_prompt_flooded_at_load", expected::count_prompt("123456789012345")},
      {"pattern_7", frame(auto_colours(7), 7.0f)},
      {"pattern_2.5", frame(auto_colours(2), 2.5f)},
      {"pattern_640", frame(auto_colours(640), 640.0f)},
      {"first_value_prompt_2", expected::first_value_prompt("2")},
      {"first_value_prompt_2_4", expected::first_value_prompt("2", "4")},
      {"pattern_entered_4_12", frame(entered, 2.0f)},
      {"end_prompt_7", expected::end_prompt(frame(auto_colours(7), 7.0f))},
  };
}

bool write_indices(const std::string& path, const expected::Picture& picture) {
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
  for (const NamedScreen& s : screens())
    ok = write_indices(dir + "/" + s.name + ".idx", s.picture) && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: could not write into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
