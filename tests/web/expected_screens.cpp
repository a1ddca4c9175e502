// Writes the screens the page's browser tests expect, from the same definitions the
// window's end-to-end tests use, so that both compare against one picture, and the
// windows' table of typed counts (pattern_cases.hpp), so that both run the same cases:
//   expected_screens OUT_DIR
// OUT_DIR/<case>.idx holds 640 x 480 palette indices, one byte each, row by row;
// OUT_DIR/palette.json the 0xRRGGBB colour of each index; OUT_DIR/pattern_cases.json the
// table's rows, each with the names of its pattern's screen and its end prompt's.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/palette.hpp"
#include "expected_screen.hpp"
#include "pattern_cases.hpp"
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
      {"first_value_prompt_2", expected::first_value_prompt("2")},
      {"first_value_prompt_2_4", expected::first_value_prompt("2", "4")},
      {"pattern_entered_4_12", frame(entered, 2.0f)},
      {"end_prompt_7", expected::end_prompt(frame(auto_colours(7), 7.0f))},
  };
}

// The screens of a row of the table: its pattern, and the end prompt over it.
std::string pattern_screen(const expected::PatternCase& c) {
  return std::string("pattern_") + c.name;
}
std::string end_prompt_screen(const expected::PatternCase& c) {
  return std::string("end_prompt_") + c.name;
}

// The table as JSON. Its texts are names, digits and keys: none holds a character that
// a JSON string would escape, which is checked.
bool write_pattern_cases(const std::string& path) {
  const auto quoted = [](std::string_view text) { return '"' + std::string(text) + '"'; };
  std::ofstream out(path);
  out << "[\n";
  bool first = true, plain = true;
  for (const expected::PatternCase& c : expected::kPatternCases) {
    for (const std::string_view text : {c.name, c.typed, c.quit_key}) {
      plain = plain && text.find_first_of("\"\\") == std::string_view::npos;
    }
    out << (first ? "  " : ",\n  ") << "{\"name\": " << quoted(c.name)
        << ", \"typed\": " << quoted(c.typed) << ", \"quitKey\": " << quoted(c.quit_key)
        << ", \"pattern\": " << quoted(pattern_screen(c))
        << ", \"endPrompt\": " << quoted(end_prompt_screen(c)) << "}";
    first = false;
  }
  out << "\n]\n";
  return plain && static_cast<bool>(out);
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
  for (const expected::PatternCase& c : expected::kPatternCases) {
    const expected::Picture pattern = expected::auto_frame(c.count);
    ok = write_indices(dir + "/" + pattern_screen(c) + ".idx", pattern) && ok;
    ok = write_indices(dir + "/" + end_prompt_screen(c) + ".idx", expected::end_prompt(pattern)) &&
         ok;
  }
  ok = write_pattern_cases(dir + "/pattern_cases.json") && ok;
  if (!ok) {
    std::fprintf(stderr, "%s: could not write into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
