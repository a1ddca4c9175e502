#include "screen.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "number_entry.hpp"

namespace screen {

void Screen::set_screen_mode(int mode) {
  if (mode != kVgaMode) return;
  pixels_.clear();
  console_.home();
}

void Screen::print_text(std::string_view text, bool end_line) { console_.print(text, end_line); }

void Screen::fit_text(std::string_view text) { console_.fit(text); }

void Screen::clear_screen() {
  if (watch_ != nullptr) watch_->clearing();
  pixels_.clear();
  console_.home();
}

void Screen::plot_pixel(float x, float y, float colour) {
  // Range test in float first: it also rejects NaN and values no int can hold.
  if (!(x > -1.0f && x < 641.0f && y > -1.0f && y < 481.0f)) return;
  const int xi = static_cast<int>(round_half_even(x));
  const int yi = static_cast<int>(round_half_even(y));
  if (xi < 0 || xi >= kWidth || yi < 0 || yi >= kHeight) return;
  pixels_.set(xi, yi, palette_index(colour));
}

void Screen::fill_box(float x1, float y1, float x2, float y2, float colour) {
  float left = round_half_even(x1), right = round_half_even(x2);
  float top = round_half_even(y1), bottom = round_half_even(y2);
  if (std::isnan(left) || std::isnan(right) || std::isnan(top) || std::isnan(bottom)) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right < 0 || left > kWidth - 1 || bottom < 0 || top > kHeight - 1) return;
  const auto clamp = [](float v, int hi) {
    return static_cast<int>(std::fmin(std::fmax(v, 0.0f), float(hi)));
  };
  pixels_.fill(clamp(left, kWidth - 1), clamp(top, kHeight - 1), clamp(right, kWidth - 1),
               clamp(bottom, kHeight - 1), palette_index(colour));
}

std::string Screen::poll_key() {
  // A key taken at the previous poll has had its frame drawn since: show it now.
  if (took_key_last_poll_) host_.show_now();
  const std::optional<Key> key = keys_.pop();
  took_key_last_poll_ = key.has_value();
  // The headless host is both host and watch: one call, not two.
  if (watch_ != nullptr) {
    watch_->polled();
  } else {
    host_.polled();
  }
  return key ? key->text() : std::string();
}

Key Screen::wait_key() {
  for (;;) {
    if (const std::optional<Key> key = keys_.pop()) return *key;
    host_.await_key(keys_);
  }
}

void Screen::input_number(float& target) {
  target = 0.0f;
  std::string text;
  // The block marks the cell the next character goes to, so a full row wraps at once.
  // `fresh_row` remembers such a wrap: Enter then needs no further line end.
  const auto wrap_if_full = [this] {
    if (console_.cursor().column <= kTextColumns) return false;
    console_.new_line();
    return true;
  };
  const bool started_on_fresh_row = wrap_if_full();
  bool fresh_row = started_on_fresh_row;
  console_.invert_cell(console_.cursor());

  for (;;) {
    host_.show_now();
    const Key key = wait_key();
    if (key.size != 1) continue;  // keys without a character are no part of a number
    const char c = key.bytes[0];
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      TextPosition at = console_.cursor();
      console_.invert_cell(at);
      // A long entry may have scrolled its start off the top: those characters have no
      // cell left, so the block stays at row 1, column 1 while they are removed.
      if (at.column > 1) {
        --at.column;
      } else if (at.row > 1) {
        at = {at.row - 1, kTextColumns};
      }
      console_.draw_cell(at, ' ');
      console_.locate(at);
      console_.invert_cell(at);
      // As if the shorter text had been typed: at column 1 its last character filled the row above.
      fresh_row = text.empty() ? started_on_fresh_row : at.column == 1;
      continue;
    }
    if (!number_entry_accepts(text, c)) continue;
    text += c;
    console_.print(std::string_view(&c, 1), false);  // overwrites the block
    fresh_row = wrap_if_full();
    console_.invert_cell(console_.cursor());
  }

  console_.invert_cell(console_.cursor());
  target = number_entry_value(text);
  if (!fresh_row) console_.new_line();
  host_.show_now();
}

void Screen::end_program() {
  console_.clear_row(kTextRows);
  console_.locate({kTextRows, 1});
  console_.print("Press any key to continue", false);
  keys_.discard();
  host_.show_now();
  wait_key();
  host_.end_process(0);
  std::abort();  // hosts never return from end_process
}

std::string format_number(float value) {
  if (value == 0.0f) value = 0.0f;  // no "-0"
  // Non-negative numbers print a space where the minus sign would stand.
  char text[32];
  const int length = std::snprintf(text, sizeof text, std::signbit(value) ? "%.7G" : " %.7G",
                                   static_cast<double>(value));
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace screen
