#include "manual_entry.hpp"

#include "count_prompt.hpp"

namespace colour_pattern {

namespace {

constexpr float kLowestColour = 0.0f;
constexpr float kHighestColour = 15.0f;

// Each item moves to the next row by itself when it does not fit on this one.
void print_item(screen::Screen& screen, const std::string& item) {
  screen.fit_text(item);
  screen.print_text(item, screen::EndLine::no);
}

}  // namespace

void enter_colours(screen::Screen& screen, ProgramState& state) {
  screen.clear_screen();
  ask_colour_count(screen, state);
  // After the first value outside 0..15 nothing more is asked: every later entry
  // copies the one before it.
  bool copy_forward = false;
  const float last = state.colour_count;
  for (float i = 1.0f; i <= last; i += 1.0f) {
    print_item(screen, "Color");
    print_item(screen, screen::format_number(i) + " ");
    print_item(screen, "   ");
    float& colour = entry(state.colour_table, i);
    const float before = entry(state.colour_table, i - 1.0f);
    if (!copy_forward) {
      screen.print_text("", screen::EndLine::no);
      screen.print_text("? ", screen::EndLine::no);
      screen.input_number(colour);
    } else {
      colour = before;
    }
    if (colour > kHighestColour || colour < kLowestColour) {
      colour = before;
      copy_forward = true;
    }
  }
  screen.clear_screen();
}

}  // namespace colour_pattern
