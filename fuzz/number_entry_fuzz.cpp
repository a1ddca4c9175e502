// Types fuzzed key sequences into the number editor of a headless screen, one key
// at a time, and traps as soon as the screen or a stored number disagrees with the
// acceptance rule: the text on screen, the block cursor, untouched pixels for keys
// that change nothing, the row end after Enter and the range of every stored value.
// Hexadecimal and octal texts are also held against a model of their own: digits go on
// while the whole number stays within 3.402823E+38, and the value is the nearest single.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_entry.hpp"
#include "headless/headless.hpp"
#include "screen_reading.hpp"

namespace {

using screen::Key;
using screen::TextPosition;
using screen_reading::cell_is;
using screen_reading::cell_shows;

void require(bool ok) {
  if (!ok) __builtin_trap();
}

// Bytes are keys: printable ASCII as itself, 8 Backspace, 10 and 13 Enter; the upper
// half leans towards the characters that make numbers, plus keys without a character.
constexpr std::string_view kNumberChars = "0123456789.-+Ee&HhOo0123456789";
constexpr std::array<std::uint8_t, 16> kExtendedCodes = {screen::key_code::kHome,
                                                         screen::key_code::kUp,
                                                         screen::key_code::kPageUp,
                                                         screen::key_code::kLeft,
                                                         screen::key_code::kRight,
                                                         screen::key_code::kEnd,
                                                         screen::key_code::kDown,
                                                         screen::key_code::kPageDown,
                                                         screen::key_code::kInsert,
                                                         screen::key_code::kDelete,
                                                         screen::key_code::kF1,
                                                         screen::key_code::kF10,
                                                         screen::key_code::kF11,
                                                         screen::key_code::kF12,
                                                         0,
                                                         255};

Key key_of(std::uint8_t byte) {
  if (byte == '\n') return Key::character(screen::kEnter);
  if (byte < 0x80) return Key::character(static_cast<char>(byte));
  if (byte < 0xD0) return Key::character(kNumberChars[(byte - 0x80u) % kNumberChars.size()]);
  if (byte < 0xF0) return Key::extended(kExtendedCodes[(byte - 0xD0u) % kExtendedCodes.size()]);
  return Key::character(static_cast<char>(byte));  // code page 437 characters above 127
}

// Each entry starts after a prompt of one of these lengths, so entries begin mid-row,
// near the row's end, on a full row (80) and at column 1.
constexpr std::array<int, 7> kPromptLengths = {77, 2, 80, 0, 79, 40, 78};
constexpr int kFirstRow = 27;  // close to the bottom: wraps and row ends soon scroll
// Longer than any decimal text ("-" and 39 digits, "E+", two digits).
constexpr std::size_t kRereadLength = 48;

// The checks read the screen after every key, so they read whole published words.
// Flattened, the reads are inlined here, away from the coverage hooks of the screen code.
[[gnu::flatten]] void copy_published(const screen::Framebuffer& fb,
                                     std::vector<std::uint64_t>& out) {
  out.resize(screen::Framebuffer::kWordCount);
  for (int w = 0; w < screen::Framebuffer::kWordCount; ++w) {
    out[static_cast<std::size_t>(w)] = fb.published_word(w);
  }
}

[[gnu::flatten]] bool same_published(const screen::Framebuffer& fb,
                                     const std::vector<std::uint64_t>& before) {
  for (int w = 0; w < screen::Framebuffer::kWordCount; ++w) {
    if (fb.published_word(w) != before[static_cast<std::size_t>(w)]) return false;
  }
  return true;
}

// --- The model of the "&" forms: numbers as strings of binary digits, no leading zeros.

// Halves a decimal digit string until it is gone, collecting the remainders.
std::string binary_of_decimal(std::string decimal) {
  std::string bits;
  while (decimal.find_first_not_of('0') != std::string::npos) {
    int carry = 0;
    for (char& d : decimal) {
      const int v = carry * 10 + (d - '0');
      d = static_cast<char>('0' + v / 2);
      carry = v % 2;
    }
    bits.insert(bits.begin(), static_cast<char>('0' + carry));
  }
  return bits;
}

// 3.402823E+38, the largest magnitude, written out in full.
const std::string kLargestBits = binary_of_decimal("3402823" + std::string(32, '0'));

struct RadixText {
  int digit_bits;      // 4 hexadecimal, 3 octal
  std::string digits;  // after "&H" or "&O"
};

std::optional<RadixText> radix_text(std::string_view text) {
  if (text.size() < 2 || text[0] != '&') return std::nullopt;
  if (text[1] == 'H' || text[1] == 'h') return RadixText{4, std::string(text.substr(2))};
  if (text[1] == 'O' || text[1] == 'o') return RadixText{3, std::string(text.substr(2))};
  return std::nullopt;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// nullopt when `digits` holds a character that is no digit of the form.
std::optional<std::string> bits_of(const RadixText& r) {
  std::string bits;
  for (const char c : r.digits) {
    const int v = digit_value(c);
    if (v >= (1 << r.digit_bits)) return std::nullopt;
    for (int b = r.digit_bits - 1; b >= 0; --b) bits += static_cast<char>('0' + ((v >> b) & 1));
  }
  return bits.substr(std::min(bits.size(), bits.find('1')));
}

bool within_largest(const std::string& bits) {
  return bits.size() != kLargestBits.size() ? bits.size() < kLargestBits.size()
                                            : bits <= kLargestBits;
}

// The nearest single to a whole number, from the library's own correctly rounded
// reading of hexadecimal digits.
float nearest_single(const std::string& bits) {
  if (bits.empty()) return 0.0f;
  std::string hex;
  const std::size_t lead = bits.size() % 4;
  for (std::size_t i = 0; i < bits.size();) {
    const std::size_t width = i == 0 && lead != 0 ? lead : 4;
    int v = 0;
    for (std::size_t k = 0; k < width; ++k) v = v * 2 + (bits[i + k] - '0');
    hex += "0123456789abcdef"[v];
    i += width;
  }
  float value = std::numeric_limits<float>::quiet_NaN();
  std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
  return value;
}

// The "&" forms' own rule for one more key after `text`, nullopt for other texts.
std::optional<bool> radix_accepts(std::string_view text, char key) {
  const std::optional<RadixText> r = radix_text(text);
  if (!r) return std::nullopt;
  RadixText longer = *r;
  longer.digits += key;
  const std::optional<std::string> bits = bits_of(longer);
  return bits && within_largest(*bits);
}

TextPosition previous_cell(TextPosition at) {
  return at.column == 1 ? TextPosition{at.row - 1, screen::kTextColumns}
                        : TextPosition{at.row, at.column - 1};
}

class Session {
 public:
  explicit Session(std::span<const std::uint8_t> keys) : keys_(keys) {
    headless_.on_wait = [this](screen::HeadlessScreen&) { between_keys(); };
  }

  void run() {
    headless_.run([this](screen::Screen& s) { program(s); });
  }

 private:
  void program(screen::Screen& s) {
    s.set_screen_mode(screen::kVgaMode);
    headless_.locate({kFirstRow, 1});
    for (std::size_t entry = 0;; ++entry) {
      prompt_length_ = kPromptLengths[entry % kPromptLengths.size()];
      s.print_text(std::string(static_cast<std::size_t>(prompt_length_), '?'), screen::EndLine::no);
      text_.clear();
      entry_started_ = true;
      target_ = std::numeric_limits<float>::quiet_NaN();
      s.input_number(target_);
      after_enter();
    }
  }

  void after_enter() {
    // The stored value is the text's, finite, never -0, and a single's magnitude.
    const float expected = screen::number_entry_value(text_);
    require(std::memcmp(&target_, &expected, sizeof target_) == 0);
    require(std::isfinite(target_));
    require(!(target_ == 0.0f && std::signbit(target_)));
    const float magnitude = std::fabs(target_);
    require(magnitude == 0.0f || (magnitude >= 1.401298E-45f && magnitude <= 3.402823E+38f));
    if (const std::optional<RadixText> r = radix_text(text_)) {
      const std::optional<std::string> bits = bits_of(*r);
      require(bits.has_value());
      const float modelled = nearest_single(*bits);
      require(std::memcmp(&target_, &modelled, sizeof target_) == 0);
    }
    // One row end: a block at column 1 after printed cells means the row above is
    // already ended.
    const bool row_already_ended = block_.column == 1 && (!text_.empty() || prompt_length_ > 0);
    const TextPosition cursor = headless_.cursor();
    require(cursor.column == 1);
    require(cursor.row ==
            (row_already_ended ? block_.row : std::min(block_.row + 1, screen::kScrollRows)));
    // The block is gone from its blank cell, which a row end below row 29 moved up.
    TextPosition old_block = block_;
    if (!row_already_ended && block_.row == screen::kScrollRows) --old_block.row;
    require(cell_is(headless_.pixels(), old_block, 0));
  }

  // The program waits for a key: check what the last one did, then type the next.
  void between_keys() {
    const screen::Framebuffer& fb = headless_.pixels();
    if (entry_started_) {
      require(target_ == 0.0f && !std::signbit(target_));  // cleared before any key
      entry_started_ = false;
    }
    if (expect_unchanged_) require(same_published(fb, snapshot_));
    check_echo(fb);
    if (next_ == keys_.size()) return;  // nothing more typed: the run stops here

    const Key key = key_of(keys_[next_++]);
    expect_unchanged_ = true;
    if (key.size == 1) {
      const char c = key.bytes[0];
      if (c == screen::kEnter) {
        expect_unchanged_ = false;
      } else if (c == screen::kBackspace) {
        if (!text_.empty()) {
          text_.pop_back();
          expect_unchanged_ = false;
        }
      } else {
        const bool accepted = screen::number_entry_accepts(text_, c);
        if (const std::optional<bool> modelled = radix_accepts(text_, c))
          require(accepted == *modelled);
        if (accepted) {
          text_ += c;
          expect_unchanged_ = false;
        }
      }
    }
    // What the editor holds was built key by key under the rule, Backspace included.
    // Long "&" texts are all leading zeros and digits the model has just passed, so the
    // (quadratic) re-reading stops at the length decimal texts can reach.
    for (std::size_t i = 0; i < std::min(text_.size(), kRereadLength); ++i) {
      require(screen::number_entry_accepts(std::string_view(text_).substr(0, i), text_[i]));
    }
    // After a passed check of the same kind the screen still equals the snapshot.
    if (expect_unchanged_ && !snapshot_current_) copy_published(fb, snapshot_);
    snapshot_current_ = expect_unchanged_;
    headless_.press(key);
  }

  // The block stands at the cursor, the text in the cells before it, the prompt's
  // last character before that, and nothing after the block on its row. What scrolled
  // off the top has no cell left: the block then stops at row 1, column 1.
  void check_echo(const screen::Framebuffer& fb) {
    block_ = headless_.cursor();
    require(block_.row >= 1 && block_.row <= screen::kScrollRows);
    require(block_.column >= 1 && block_.column <= screen::kTextColumns);
    require(cell_is(fb, block_, 15));
    for (TextPosition at{block_.row, block_.column + 1}; at.column <= screen::kTextColumns;
         ++at.column) {
      require(cell_is(fb, at, 0));
    }
    TextPosition at = block_;
    for (std::size_t i = text_.size(); i-- > 0;) {
      if (at == TextPosition{1, 1}) return;
      at = previous_cell(at);
      require(cell_shows(fb, at, static_cast<unsigned char>(text_[i])));
    }
    if (prompt_length_ % screen::kTextColumns != 0 && at != TextPosition{1, 1}) {
      require(at.column > 1 && cell_shows(fb, previous_cell(at), '?'));
    }
  }

  screen::HeadlessScreen headless_;
  std::span<const std::uint8_t> keys_;
  std::size_t next_ = 0;
  std::string text_;  // what the editor should hold
  int prompt_length_ = 0;
  bool entry_started_ = false;
  float target_ = 0.0f;
  TextPosition block_;
  bool expect_unchanged_ = false;
  std::vector<std::uint64_t> snapshot_;
  bool snapshot_current_ = false;  // the screen has not changed since the snapshot
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Session(std::span<const std::uint8_t>(data, size)).run();
  return 0;
}
