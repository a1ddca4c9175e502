#include "main_cycle.hpp"

#include "frame.hpp"
#include "manual_entry.hpp"

namespace colour_pattern {

void ask_colour_count(screen::Screen& screen, ProgramState& state) {
  screen.print_text("How Many Colors = ", false);
  screen.print_text("? ", false);
  screen.input_number(state.colour_count);
  if (state.colour_count > kMaxColours) state.colour_count = kMaxColours;
  if (state.colour_count < kMinColours) state.colour_count = kMinColours;
}

void fill_auto_colours(ProgramState& state) {
  state.auto_colour = 1.0f;
  const float last = state.colour_count;
  for (float i = 1.0f; i <= last; i += 1.0f) {
    entry(state.colour_table, i) = state.auto_colour;
    state.auto_colour += 1.0f;
    if (state.auto_colour > kAutoColours) state.auto_colour = 1.0f;
  }
}

bool handle_key(screen::Screen& screen, ProgramState& state) {
  if (state.key == "w" || state.key == "W") enter_colours(screen, state);
  return !(state.key == "q" || state.key == "Q");
}

void run_program(screen::Screen& screen) {
  ProgramState state;
  screen.set_screen_mode(screen::kVgaMode);
  ask_colour_count(screen, state);
  fill_auto_colours(state);
  do {
    draw_frame(screen, state.colour_table, state.colour_count);
    state.key = screen.poll_key();
  } while (handle_key(screen, state));
  screen.end_program();
}

}  // namespace colour_pattern
