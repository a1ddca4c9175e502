// The console host's pure parts: where the picture goes on a display mode, and the
// console's keyboard layout as its settings file gives it.
#include <gtest/gtest.h>

#include <optional>

#include "console/keyboard_settings.hpp"
#include "console/screen_placement.hpp"

namespace screen {
namespace {

// The largest whole scale that fits, centred (odd leftovers to the right and below), and
// nothing where the picture would not show whole.
TEST(ScreenPlacement, IsTheLargestWholeScaleCentred) {
  struct Case {
    int width, height;
    std::optional<ScreenPlacement> placed;
  } cases[] = {
      {640, 480, ScreenPlacement{1, 0, 0}},
      {1024, 768, ScreenPlacement{1, 192, 144}},
      {1280, 960, ScreenPlacement{2, 0, 0}},
      {1920, 1080, ScreenPlacement{2, 320, 60}},
      {1279, 1080, ScreenPlacement{1, 319, 300}},
      {3840, 2160, ScreenPlacement{4, 640, 120}},
      {2560, 1440, ScreenPlacement{3, 320, 0}},
      {1366, 768, ScreenPlacement{1, 363, 144}},
      {800, 479, std::nullopt},
      {639, 1080, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_screen(c.width, c.height), c.placed) << c.width << " x " << c.height;
  }
}

TEST(KeyboardSettings, ReadsConsoleSetupsAssignments) {
  struct Case {
    const char* what;
    const char* text;
    KeymapNames names;
  } cases[] = {
      {"as console-setup writes it",
       "# KEYBOARD CONFIGURATION "
       "FILE\n\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de\"\nXKBVARIANT=\"nodeadkeys\"\n"
       "XKBOPTIONS=\"ctrl:nocaps,compose:ralt\"\n\nBACKSPACE=\"guess\"\n",
       {"pc105", "de", "nodeadkeys", "ctrl:nocaps,compose:ralt"}},
      {"bare and single-quoted words, blanks, a comment after a value, CRLF",
       "  XKBLAYOUT=fr # French\r\nexport XKBVARIANT='azerty'\r\n",
       {"", "fr", "azerty", ""}},
      {"empty values and other variables", "XKBLAYOUT=\"\"\nXKBLAYOUTS=us\nLAYOUT=gb\n", {}},
      {"the last assignment counts", "XKBLAYOUT=us\nXKBLAYOUT=\"gb\"", {"", "gb", "", ""}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeymapNames got = parse_keyboard_settings(c.text);
    EXPECT_EQ(got.model, c.names.model);
    EXPECT_EQ(got.layout, c.names.layout);
    EXPECT_EQ(got.variant, c.names.variant);
    EXPECT_EQ(got.options, c.names.options);
  }
}

}  // namespace
}  // namespace screen
