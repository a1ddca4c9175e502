#include "number_entry.hpp"

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace screen {

namespace {

// The most digits a decimal mantissa may have once it holds a point: eight
// significant decimal digits are all a single can tell apart.
constexpr std::size_t kPointedMantissaDigits = 8;
constexpr int kExponentDigits = 2;

// A decimal magnitude in scientific form: digits d1 d2 ... (no leading or trailing
// zeros) standing for d1.d2... x 10^exponent. Ordered exactly, with no rounding.
struct Decimal {
  int exponent = 0;
  std::string digits;

  friend bool operator<(const Decimal& a, const Decimal& b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent;
    return a.digits < b.digits;  // no trailing zeros, so a shorter prefix is smaller
  }
};

// The smallest and largest magnitudes a typed number may take, as written.
const Decimal kSmallest{-45, "1401298"};  // 1.401298E-45
const Decimal kLargest{38, "3402823"};    // 3.402823E+38

// An unsigned integer of up to 128 bits, exact: the "&" forms are whole numbers no
// larger than 3.402823E+38, which lies just below 2^128, so every accepted hexadecimal
// or octal text fits, however many digits (leading zeros included) it has.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  // High word first. NOLINTNEXTLINE(modernize-use-nullptr): the 0 is in the defaulted body.
  friend constexpr auto operator<=>(const Wide&, const Wide&) = default;
};

constexpr Wide shifted_left(Wide w, int bits) {  // 0 <= bits < 128, bits shifted out are lost
  if (bits == 0) return w;
  if (bits >= 64) return {w.low << (bits - 64), 0};
  return {(w.high << bits) | (w.low >> (64 - bits)), w.low << bits};
}

constexpr Wide shifted_right(Wide w, int bits) {  // 0 <= bits < 128
  if (bits == 0) return w;
  if (bits >= 64) return {0, w.high >> (bits - 64)};
  return {w.high >> bits, (w.low >> bits) | (w.high << (64 - bits))};
}

constexpr Wide times_ten(Wide w) {  // w * 8 + w * 2; callers stay below 2^128
  const Wide eight = shifted_left(w, 3), two = shifted_left(w, 1);
  Wide sum{eight.high + two.high, eight.low + two.low};
  if (sum.low < eight.low) ++sum.high;
  return sum;
}

constexpr int bit_width(Wide w) {
  return w.high != 0 ? 64 + static_cast<int>(std::bit_width(w.high))
                     : static_cast<int>(std::bit_width(w.low));
}

// 3.402823E+38 as the whole number it is, the same border decimal texts have.
constexpr Wide kLargestWhole = [] {
  Wide w{0, 3402823};
  for (int i = 0; i < 32; ++i) w = times_ten(w);
  return w;
}();
static_assert(bit_width(kLargestWhole) == 128, "the largest magnitude needs all 128 bits");

// `w` followed by one more digit of `digit_bits` bits (3 octal, 4 hexadecimal), or
// nullopt once the number would pass the largest magnitude.
constexpr std::optional<Wide> append_digit(Wide w, int digit_bits, unsigned digit) {
  if (bit_width(w) + digit_bits > 128) return std::nullopt;  // 2^128 or more: past the border
  Wide next = shifted_left(w, digit_bits);
  next.low |= digit;
  if (kLargestWhole < next) return std::nullopt;
  return next;
}

// The nearest single, halves to even. Every bit counts: a 1 far below the 24 kept bits
// still tips a half upward, so no narrower type may stand in between.
float nearest_single(Wide w) {
  constexpr int kSignificandBits = 24;
  const int dropped = bit_width(w) - kSignificandBits;
  if (dropped <= 0) return static_cast<float>(w.low);  // exact
  std::uint64_t significand = shifted_right(w, dropped).low;
  const Wide below_half = shifted_right(w, dropped - 1);  // the kept bits and the half bit
  const bool half = (below_half.low & 1) != 0;
  const bool beyond_half = shifted_left(below_half, dropped - 1) != w;
  if (half && (beyond_half || (significand & 1) != 0)) ++significand;  // 2^24 is still exact
  return std::ldexp(static_cast<float>(significand), dropped);
}

// How far the text typed so far has got, read left to right one key at a time.
struct Reading {
  enum class Form { decimal, ampersand, hex, octal };

  Form form = Form::decimal;
  std::size_t length = 0;  // keys read
  bool negative = false;
  std::string mantissa;              // decimal digits, the point left out
  std::optional<std::size_t> point;  // mantissa digits before the point, once typed
  bool exponent_letter = false;
  bool exponent_sign = false;
  bool exponent_negative = false;
  int exponent_digits = 0;
  int exponent = 0;  // without its sign
  Wide radix_value;  // of the hexadecimal or octal digits

  bool exponent_started() const { return exponent_sign || exponent_digits > 0; }
  int scale() const {  // power of ten the mantissa digits are multiplied by
    const std::size_t fraction = point ? mantissa.size() - *point : 0;
    return (exponent_negative ? -exponent : exponent) - static_cast<int>(fraction);
  }
  // nullopt for zero.
  std::optional<Decimal> magnitude() const {
    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = mantissa.find_last_not_of('0');
    return Decimal{static_cast<int>(mantissa.size() - 1 - first) + scale(),
                   mantissa.substr(first, last - first + 1)};
  }
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit of `base` (8 or 16), or nullopt.
std::optional<int> radix_digit(char c, int base) {
  int value = -1;
  if (is_digit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (value < 0 || value >= base) return std::nullopt;
  return value;
}

// A hexadecimal or octal digit, taken while the whole number stays within a single's
// range; leading zeros add nothing, so any number of them is fine.
bool extend_radix(Reading& r, char key) {
  const bool hex = r.form == Reading::Form::hex;
  const std::optional<int> digit = radix_digit(key, hex ? 16 : 8);
  if (!digit) return false;
  const std::optional<Wide> value =
      append_digit(r.radix_value, hex ? 4 : 3, static_cast<unsigned>(*digit));
  if (!value) return false;
  r.radix_value = *value;
  return true;
}

// A digit of a decimal number; the magnitude it leads to must stay within a single's range.
bool extend_decimal_digit(Reading& r, char key) {
  Reading next = r;
  if (r.exponent_letter) {
    if (r.exponent_digits == kExponentDigits) return false;
    next.exponent = r.exponent * 10 + (key - '0');
    ++next.exponent_digits;
  } else {
    if (r.mantissa == "0" && !r.point) return false;  // a leading 0 takes no digit after it
    if (r.point && r.mantissa.size() >= kPointedMantissaDigits) return false;
    next.mantissa += key;
  }
  if (const std::optional<Decimal> m = next.magnitude()) {
    if (*m < kSmallest || kLargest < *m) return false;
  }
  r = std::move(next);
  return true;
}

bool extend_decimal(Reading& r, char key) {
  if (is_digit(key)) return extend_decimal_digit(r, key);
  switch (key) {
    case '&':
      if (r.length != 0) return false;
      r.form = Reading::Form::ampersand;
      return true;
    case '-':
      if (r.length == 0) {
        r.negative = true;
        return true;
      }
      [[fallthrough]];
    case '+':  // only as the exponent's sign, right after its letter
      if (!r.exponent_letter || r.exponent_started()) return false;
      r.exponent_sign = true;
      r.exponent_negative = key == '-';
      return true;
    case 'E':
    case 'e':
      if (r.exponent_letter || r.mantissa.empty()) return false;
      r.exponent_letter = true;
      return true;
    case '.':
      if (r.exponent_letter || r.point || r.mantissa.size() > kPointedMantissaDigits) return false;
      r.point = r.mantissa.size();
      return true;
    default: return false;
  }
}

// Applies one key; false (and `r` unchanged) when the key is dropped.
bool extend(Reading& r, char key) {
  bool taken = false;
  switch (r.form) {
    case Reading::Form::decimal: taken = extend_decimal(r, key); break;
    case Reading::Form::ampersand:
      if (key == 'H' || key == 'h') r.form = Reading::Form::hex;
      if (key == 'O' || key == 'o') r.form = Reading::Form::octal;
      taken = r.form != Reading::Form::ampersand;
      break;
    case Reading::Form::hex:
    case Reading::Form::octal: taken = extend_radix(r, key); break;
  }
  if (taken) ++r.length;
  return taken;
}

// Reads `text` as far as the rule accepts it; true when all of it was accepted.
bool read(std::string_view text, Reading& r) {
  for (const char c : text) {
    if (!extend(r, c)) return false;
  }
  return true;
}

}  // namespace

bool number_entry_accepts(std::string_view text, char key) {
  Reading r;
  return read(text, r) && extend(r, key);
}

float number_entry_value(std::string_view text) {
  Reading r;
  read(text, r);  // a text the rule would not have built counts up to where it stops
  switch (r.form) {
    case Reading::Form::ampersand: return 0.0f;
    case Reading::Form::hex:
    case Reading::Form::octal: return nearest_single(r.radix_value);
    case Reading::Form::decimal: break;
  }
  if (!r.magnitude()) return 0.0f;  // also "-0": no negative zero
  // Digits and scale alone: the point, a dangling exponent letter or sign drop out.
  const std::string digits = r.mantissa + 'e' + std::to_string(r.scale());
  // strtof rounds correctly and, for digits and an exponent alone, reads the same in
  // every locale; unlike from_chars it is in every standard library this builds with.
  // It may flag the smallest magnitudes as underflow, but still returns their value.
  const float value = std::strtof(digits.c_str(), nullptr);
  if (!std::isfinite(value)) return 0.0f;  // the range test keeps accepted texts clear of this
  return r.negative ? -value : value;
}

}  // namespace screen
