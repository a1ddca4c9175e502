// The number-entry rule: which key may extend the text typed so far, and the value
// a finished text stands for.
#include "core/number_entry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using screen::number_entry_accepts;
using screen::number_entry_value;

struct KeyCase {
  const char* text;  // typed so far, itself built by accepted keys
  char key;
  bool accepted;
};

// clang-format off
constexpr KeyCase kKeyCases[] = {
    // Plain numbers, negative numbers, fractions.
    {"", '1', true}, {"6", '4', true}, {"64", '0', true}, {"", '0', true},
    {"", '-', true}, {"-", '1', true}, {"-", '0', true}, {"-", '.', true},
    {"", '.', true}, {".", '5', true}, {"2", '.', true}, {"2.", '5', true},
    {"0", '.', true}, {"0.", '0', true}, {".0", '5', true}, {"-0.", '5', true},
    // Exponents, with or without a sign, either letter case, at most two digits.
    {"1", 'E', true}, {"1", 'e', true}, {"1.", 'E', true}, {"0", 'E', true},
    {"1E", '+', true}, {"1E", '-', true}, {"1E+", '3', true}, {"1E+3", '0', true},
    {"1E", '3', true}, {"1.5E+0", '7', true}, {"2e-", '1', true},
    {"1E+30", '1', false}, {"1E30", '1', false},
    {"", 'E', false}, {"-", 'E', false}, {".", 'e', false}, {"-.", 'E', false},
    // Hexadecimal and octal after an ampersand.
    {"", '&', true}, {"&", 'H', true}, {"&", 'h', true}, {"&", 'O', true}, {"&", 'o', true},
    {"&H", 'F', true}, {"&HF", 'f', true}, {"&h", 'a', true}, {"&H", 'E', true},
    {"&H", '0', true}, {"&HFFFFFFF", 'F', true},
    {"&H", 'G', false}, {"&H", '.', false}, {"&H", '-', false},
    {"&O", '7', true}, {"&O1", '7', true}, {"&O", '8', false}, {"&o", '9', false},
    {"&O", 'A', false},
    {"&O3777777777", '7', true}, {"&O0000000000", '0', true},
    // Hexadecimal and octal digits are limited by the value alone, not by their count:
    // past 32 bits and past 64 bits, up to the largest magnitude 3.402823E+38 exactly.
    {"&H00000000", '1', true}, {"&HFFFFFFFF", '0', true}, {"&O4000000000", '0', true},
    {"&O00000000000", '0', true}, {"&O37777777777", '7', true},
    {"&HFFFFFFFFFFFFFFFF", 'F', true}, {"&H10000000000000000", '0', true},
    {"&HFFFFFCB356C92111367458C70000000", '0', true},   // 3.402823E+38 itself
    {"&HFFFFFCB356C92111367458C70000000", '1', false},  // one more
    {"&HFFFFFCB356C92111367458C6FFFFFFF", 'F', true},
    {"&HFFFFFCB356C92111367458C80000000", '0', false},
    {"&HFFFFFF0000000000000000000000000", '0', false},  // the largest single: past the border
    {"&H1000000000000000000000000000000", '0', true},   // 2^124
    {"&H10000000000000000000000000000000", '0', false}, // 2^128
    {"&H00000000000000000000000000000000", '1', true},
    {"&O377777762632554444104233164261434000000000", '0', true},
    {"&O377777762632554444104233164261434000000000", '1', false},
    {"&O377777762632554444104233164261433777777777", '7', true},
    {"&O100000000000000000000000000000000000000000", '0', true},  // 2^126
    {"&O400000000000000000000000000000000000000000", '0', false}, // 2^128
    {"&", '1', false}, {"&", 'E', false}, {"&", '&', false}, {"&", '-', false},
    {"1", '&', false}, {"-", '&', false}, {"&H", '&', false}, {"&H1", 'H', false},
    // Dropped: space, comma, other characters.
    {"", ' ', false}, {"1", ' ', false}, {"1", ',', false}, {"1", '\t', false},
    {"1", '/', false}, {"", '#', false}, {"1", '%', false}, {"", '\0', false},
    {"", '\x80', false},
    // Dropped: a second point, a plus before the digits, a misplaced minus.
    {"1.", '.', false}, {"1.5", '.', false}, {".", '.', false}, {"1E", '.', false},
    {"1E5", '.', false},
    {"", '+', false}, {"1", '+', false}, {"-", '+', false},
    {"-", '-', false}, {"1", '-', false}, {"1.", '-', false},
    {"1E+", '-', false}, {"1E-", '+', false}, {"1E5", '-', false}, {"1E-", '-', false},
    // Dropped: a digit right after a leading 0.
    {"0", '5', false}, {"0", '0', false}, {"-0", '5', false}, {"-0", '0', false},
    // Dropped: letters other than one exponent letter.
    {"1E", 'E', false}, {"1e", 'e', false}, {"1E5", 'e', false}, {"1", 'D', false},
    {"1", 'd', false}, {"1", 'H', false}, {"", 'H', false}, {"1", 'x', false},
    {"", 'a', false},
    // Mantissa digits: eight at most once there is a point, leading zeros counted.
    {"1234.5678", '9', false}, {"1234.567", '8', true}, {"0.000000", '1', true},
    {"0.0000001", '0', false}, {".0000000", '1', true}, {".00000001", '0', false},
    {"-1.234567", '8', true}, {"-1.2345678", '9', false},
    {"12345678", '.', true}, {"123456789", '.', false}, {"12345678", '9', true},
    {"1234567890123", '4', true},  // no point: only the range limits the digits
    {"1.2345678E", '+', true}, {"1.2345678E+", '3', true},
    // Range: the largest magnitude, by mantissa digits or by exponent.
    {"3.402823E+3", '8', true}, {"3.402824E+3", '8', false}, {"-3.402823E+3", '8', true},
    {"3.4028235E+3", '8', false}, {"3.4028229E+3", '8', true},
    {"4E3", '8', false}, {"1E3", '8', true}, {"1E3", '9', false}, {"9", 'E', true},
    {"9E3", '9', false}, {"34028230000000000000000000000000000000", '0', true},
    {"34028230000000000000000000000000000000", '1', false},
    {"340282300000000000000000000000000000000", '0', false},
    {"3402823000000000000000000000000000000", '1', true},
    {"340282300000000000000000000000000000000E", '+', true},
    {"340282300000000000000000000000000000000E+", '0', true},
    {"340282300000000000000000000000000000000E+", '1', false},
    {"340282300000000000000000000000000000000E-", '1', true},
    // Range: the smallest magnitude, zero always fine.
    {"1.401298E-4", '5', true}, {"1.401297E-4", '5', false}, {"1.4012981E-4", '5', true},
    {"1E-4", '5', false}, {"1.5E-4", '5', true}, {"1E-4", '4', true},
    {"-1E-4", '6', false}, {"0.0000001E-3", '7', true}, {"0.0000001E-3", '8', false},
    {"0.0000000E-9", '9', true}, {"0E-9", '9', true}, {"0E", '9', true},
    {"-0.", '0', true}, {"0.0000000", '0', false},  // the point's digit limit still holds
};
// clang-format on

TEST(NumberEntryAccepts, FollowsTheRuleKeyByKey) {
  for (const KeyCase& c : kKeyCases) {
    EXPECT_EQ(number_entry_accepts(c.text, c.key), c.accepted)
        << "\"" << c.text << "\" then '" << c.key << "' (" << int(c.key) << ")";
  }
}

// Every text in the table was itself built by accepted keys, so each of its
// prefixes must accept its next character: keeps the table honest.
TEST(NumberEntryAccepts, EveryTextInTheTableIsBuiltByAcceptedKeys) {
  for (const KeyCase& c : kKeyCases) {
    const std::string text = c.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_TRUE(number_entry_accepts(std::string_view(text).substr(0, i), text[i]))
          << "\"" << text.substr(0, i) << "\" then '" << text[i] << "'";
    }
  }
}

struct ValueCase {
  const char* text;
  float value;
};

// clang-format off
const ValueCase kValueCases[] = {
    {"", 0.0f}, {"-", 0.0f}, {".", 0.0f}, {"-.", 0.0f}, {"&", 0.0f}, {"&H", 0.0f}, {"&O", 0.0f},
    {"&h", 0.0f}, {"&o", 0.0f},
    {"0", 0.0f}, {"1", 1.0f}, {"640", 640.0f}, {"641", 641.0f}, {"2.5", 2.5f}, {"-1", -1.0f},
    {".5", 0.5f}, {"-.25", -0.25f}, {"2.", 2.0f}, {"0.1", 0.1f}, {"3.1415927", 3.1415927f},
    {"16777217", 16777216.0f},  // rounded to nearest, the tie to even
    {"16777219", 16777220.0f},
    {"1E+30", 1e30f}, {"1e30", 1e30f}, {"1.5E+07", 1.5e7f}, {"2E-3", 2e-3f}, {"-4.5e2", -450.0f},
    {"1E05", 1e5f},
    // A dangling exponent letter or sign leaves the mantissa's value.
    {"1.5E", 1.5f}, {"2e-", 2.0f}, {"-3E+", -3.0f}, {"7.e", 7.0f}, {"0E-", 0.0f},
    // The limits of the range.
    {"3.402823E+38", 3.402823e38f}, {"-3.402823E+38", -3.402823e38f},
    {"340282300000000000000000000000000000000", 3.402823e38f},
    {"1.401298E-45", std::numeric_limits<float>::denorm_min()},
    {"1.5E-45", std::numeric_limits<float>::denorm_min()},
    {"1.1754944E-38", std::numeric_limits<float>::min()},
    // Hexadecimal and octal: the unsigned 32-bit value, rounded to nearest.
    {"&HFF", 255.0f}, {"&hff", 255.0f}, {"&H0", 0.0f}, {"&H7FFFFFFF", 2147483648.0f},
    {"&HFFFFFFFF", 4294967296.0f}, {"&H1000001", 16777216.0f}, {"&H1000003", 16777220.0f},
    {"&O17", 15.0f}, {"&o777", 511.0f}, {"&O37777777777", 4294967296.0f},
    // Past 32 and 64 bits: every bit counts, a 1 far below the kept 24 still rounds up.
    {"&H000000001", 1.0f}, {"&O000000000017", 15.0f},
    {"&HFFFFFFFF0", std::ldexp(1.0f, 36)},
    {"&H10000010000000000000000000000000", std::ldexp(1.0f, 124)},   // the tie to even, down
    {"&H10000030000000000000000000000000", std::ldexp(float(0x1000004), 100)},  // up
    {"&H10000010000000000000000000000001", std::ldexp(float(0x1000002), 100)},
    {"&O200000002000000000000000000000000000000001", std::ldexp(float(0x1000002), 100)},
    {"&H1000000FFFFFFFFFFFFFFFFFFFFFFFFF", std::ldexp(1.0f, 124)},    // just below the half
    {"&O1000000000000000000000000000000000000000000", std::ldexp(1.0f, 126)},
    {"&HFFFFFCB356C92111367458C700000000", 3.402823e38f},
};
// clang-format on

TEST(NumberEntryValue, IsTheTextAsASingle) {
  for (const ValueCase& c : kValueCases) {
    const float value = number_entry_value(c.text);
    EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
    EXPECT_FALSE(std::signbit(value) && value == 0.0f) << "\"" << c.text << "\" gave -0";
  }
}

TEST(NumberEntryValue, NegativeZeroIsPositive) {
  for (const char* text : {"-0", "-0.", "-0.0", "-.0", "-0E5", "-0.0E-"}) {
    const float value = number_entry_value(text);
    EXPECT_EQ(value, 0.0f) << text;
    EXPECT_FALSE(std::signbit(value)) << text;
  }
}

TEST(NumberEntryValue, TextsTypedAtTheEdgesOfTheRangeStayInIt) {
  struct Typing {
    const char* keys;  // typed one by one, each kept only when accepted
    const char* kept;
  };
  const Typing typings[] = {
      {"3.4028235E+389", "3.4028235E+3"},
      {"-9E99", "-9E9"},
      {"1.401298E-459", "1.401298E-45"},
      {"0.0000001E-999", "0.0000001E-9"},
      {"99999999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"&HFFFFFCB356C92111367458C7000000009", "&HFFFFFCB356C92111367458C700000000"},
      {"&o777777777777777777777777777777777777777777777",
       "&o777777777777777777777777777777777777777777"},
      {"&O37777776263255444410423316426143400000000007",
       "&O3777777626325544441042331642614340000000000"},
  };
  for (const Typing& t : typings) {
    std::string text;
    for (const char* k = t.keys; *k; ++k) {
      if (number_entry_accepts(text, *k)) text += *k;
      const float magnitude = std::fabs(number_entry_value(text));
      EXPECT_TRUE(magnitude == 0.0f || (magnitude >= 1.401298E-45f && magnitude <= 3.402823E+38f))
          << text << " -> " << magnitude;
    }
    EXPECT_EQ(text, t.kept);
  }
}

// Leading zeros of the "&" forms count for nothing, however many there are; the
// border stays where the value puts it.
TEST(NumberEntryAccepts, AnyNumberOfLeadingZerosBeforeHexadecimalAndOctalDigits) {
  struct ZerosCase {
    std::string prefix;
    std::string digits;  // typed after 1000 zeros, every one accepted
    char then;           // dropped: one digit more passes 3.402823E+38
    float value;
  };
  const ZerosCase cases[] = {
      {"&H", "FFFFFCB356C92111367458C700000000", '0', 3.402823e38f},
      {"&h", std::string(31, 'F'), 'F', std::ldexp(1.0f, 124)},
      {"&O", "3777777626325544441042331642614340000000000", '0', 3.402823e38f},
      {"&o", std::string(42, '7'), '7', std::ldexp(1.0f, 126)},
  };
  for (const ZerosCase& c : cases) {
    std::string text = c.prefix;
    for (const char k : std::string(1000, '0') + c.digits) {
      ASSERT_TRUE(number_entry_accepts(text, k)) << "after " << text.size() << " characters";
      text += k;
    }
    EXPECT_FALSE(number_entry_accepts(text, c.then)) << c.prefix << c.digits;
    EXPECT_EQ(number_entry_value(text), c.value) << c.prefix << c.digits;
  }
}

}  // namespace
