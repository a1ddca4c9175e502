#include "main_cycle.hpp"

#include "count_prompt.hpp"
#include "frame.hpp"
#include "manual_entry.hpp"

namespace colour_pattern {

namespace {

// What the cycle does with the key just taken: false when it must end.
bool handle_key(screen::Screen& screen, ProgramState& state) {
  if (state.key == "w" || state.key == "W") enter_colours(screen, state);
  return !(state.key == "q" || state.key == "Q");
}

}  // namespace

void run_program(screen::Screen& screen) {
  ProgramState state;
  screen.set_screen_mode(screen::kVgaMode);
  ask_colour_count(screen, state);
  fill_auto_colours(state);
  FrameDrawer frames;
  do {
    frames.draw(screen, state.colour_table, state.colour_count);
    state.key = screen.poll_key();
  } while (handle_key(screen, state));
  screen.end_program();
}

}  // namespace colour_pattern
