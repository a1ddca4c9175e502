// The key vocabulary: the codes of Alt combinations and function keys, and which
// characters of typed text become keys.
#include "core/keys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "key_printing.hpp"

namespace screen {
namespace {

TEST(Keys, AltLettersAndDigitsFollowTheRowsOfThePcKeyboard) {
  // Scan codes run left to right along each row, starting at the row's first key.
  const struct {
    const char* keys;
    int first_code;
  } rows[] = {{"1234567890", 120}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  int checked = 0;
  for (const auto& row : rows) {
    for (int i = 0; row.keys[i] != '\0'; ++i) {
      EXPECT_EQ(alt_key(row.keys[i]), Key::extended(static_cast<std::uint8_t>(row.first_code + i)))
          << "Alt+" << row.keys[i];
      ++checked;
    }
  }
  EXPECT_EQ(checked, 36);
}

TEST(Keys, FunctionKeysHaveTheirExtendedCodes) {
  const std::uint8_t codes[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(function_key(n), Key::extended(codes[n - 1])) << "F" << n;
    EXPECT_EQ(key_for_press({.name = function_key_name(n)}), function_key(n)) << "F" << n;
  }
}

TEST(Keys, TextKeepsPrintableAsciiAndDropsTheRest) {
  const struct {
    const char* text;
    std::string expected;  // one character per key
  } cases[] = {
      {"w", "w"},
      {"W", "W"},
      {" ~", " ~"},
      {"3.5E+7", "3.5E+7"},
      {"\xC3\xA9", ""},            // e acute
      {"a\xE2\x82\xAC b", "a b"},  // euro sign between
      {"\t\x7F\x1B", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string got;
    for (const Key& key : keys_for_text(c.text)) {
      ASSERT_EQ(key.size, 1);
      got += key.bytes[0];
    }
    EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace screen
