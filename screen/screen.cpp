// The Screen's operations over the screen's state, calling the host where the
// program waits, polls, answers or ends.
#include "screen.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/number_entry.hpp"
#include "core/screen_state.hpp"
#include "host.hpp"

namespace screen {

namespace {

// The still-picture rule, the one place poll_key waits for a key: a pass that changed
// no pixel since the last empty poll will draw the same picture again, and nothing but
// a key can change what the program draws: until one comes, every further pass would
// repeat this one. So the program thread sleeps on the key queue instead, and a pass
// that drew something, or a queued key, never waits.
std::optional<Key> key_after_still_pass(ScreenState& state, HostHooks& host) {
  const std::uint64_t changes = state.pixels.changes();
  const bool still = state.changes_at_empty_poll == changes;
  state.changes_at_empty_poll = changes;
  if (!still) return std::nullopt;
  host.show_now();  // the picture it settled on, before it sleeps
  host.await_key(state.keys);
  return state.keys.pop();  // none after an early return: the next poll sleeps again
}

Key wait_key(ScreenState& state, HostHooks& host) {
  state.changes_at_empty_poll.reset();
  for (;;) {
    if (const std::optional<Key> key = state.keys.pop()) return *key;
    host.await_key(state.keys);
  }
}

}  // namespace

void Screen::set_screen_mode(int mode) {
  if (mode != kVgaMode) return;
  parts_.state.pixels.clear();
  parts_.state.console.home();
}

void Screen::print_text(std::string_view text, EndLine end_line) {
  parts_.state.console.print(text, end_line == EndLine::yes);
}

void Screen::fit_text(std::string_view text) { parts_.state.console.fit(text); }

void Screen::clear_screen() {
  parts_.host.inspect_before_clear();
  parts_.state.pixels.clear();
  parts_.state.console.home();
}

void Screen::plot_row(int y, int x0, std::span<const PaletteIndex> colours) {
  parts_.state.pixels.write_row(y, x0, colours);
}

std::uint64_t Screen::pixel_generation() const { return parts_.state.pixels.changes(); }

void Screen::plot_pixel(float x, float y, float colour) {
  // Range test in float first: it also rejects NaN and values no int can hold.
  if (!(x > -1.0f && x < 641.0f && y > -1.0f && y < 481.0f)) return;
  const int xi = static_cast<int>(round_half_even(x));
  const int yi = static_cast<int>(round_half_even(y));
  if (xi < 0 || xi >= kWidth || yi < 0 || yi >= kHeight) return;
  parts_.state.pixels.set(xi, yi, palette_index(colour));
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
  parts_.state.pixels.fill(clamp(left, kWidth - 1), clamp(top, kHeight - 1),
                           clamp(right, kWidth - 1), clamp(bottom, kHeight - 1),
                           palette_index(colour));
}

std::string Screen::poll_key() {
  // A key taken at the previous poll has had its frame drawn since: show it now.
  if (parts_.state.took_key_last_poll) parts_.host.show_now();
  std::optional<Key> key = parts_.state.keys.pop();
  if (!key) key = key_after_still_pass(parts_.state, parts_.host);
  parts_.state.took_key_last_poll = key.has_value();
  if (key) parts_.state.changes_at_empty_poll.reset();
  parts_.host.take_turn();
  return key ? key->text() : std::string();
}

void Screen::input_number(float& target) {
  target = 0.0f;
  std::string text;
  // The block marks the cell the next character goes to, so a full row wraps at once.
  // `fresh_row` remembers such a wrap: Enter then needs no further line end.
  const auto wrap_if_full = [this] {
    if (parts_.state.console.cursor().column <= kTextColumns) return false;
    parts_.state.console.new_line();
    return true;
  };
  const bool started_on_fresh_row = wrap_if_full();
  bool fresh_row = started_on_fresh_row;
  parts_.state.console.invert_cell(parts_.state.console.cursor());

  for (;;) {
    parts_.host.show_now();
    const Key key = wait_key(parts_.state, parts_.host);
    if (key.size != 1) continue;  // keys without a character are no part of a number
    const char c = key.bytes[0];
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (text.empty()) continue;
      text.pop_back();
      TextPosition at = parts_.state.console.cursor();
      parts_.state.console.invert_cell(at);
      // A long entry may have scrolled its start off the top: those characters have no
      // cell left, so the block stays at row 1, column 1 while they are removed.
      if (at.column > 1) {
        --at.column;
      } else if (at.row > 1) {
        at = {at.row - 1, kTextColumns};
      }
      parts_.state.console.draw_cell(at, ' ');
      parts_.state.console.locate(at);
      parts_.state.console.invert_cell(at);
      // As if the shorter text had been typed: at column 1 its last character filled the row above.
      fresh_row = text.empty() ? started_on_fresh_row : at.column == 1;
      continue;
    }
    if (!number_entry_accepts(text, c)) continue;
    text += c;
    parts_.state.console.print(std::string_view(&c, 1), false);  // overwrites the block
    fresh_row = wrap_if_full();
    parts_.state.console.invert_cell(parts_.state.console.cursor());
  }

  parts_.state.console.invert_cell(parts_.state.console.cursor());
  target = number_entry_value(text);
  if (!fresh_row) parts_.state.console.new_line();
  parts_.host.show_now();
}

void Screen::end_program() {
  parts_.state.console.clear_row(kTextRows);
  parts_.state.console.locate({kTextRows, 1});
  parts_.state.console.print("Press any key to continue", false);
  parts_.state.keys.discard();
  parts_.host.show_now();
  wait_key(parts_.state, parts_.host);
  parts_.host.end_process(0);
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
