/*
 * Asks for the colour count and bounds the answer in place in the program's state.
 */
#include "count_prompt.hpp"

namespace colour_pattern {

void ask_colour_count(screen::Screen& screen, ProgramState& state) {
  screen.print_text("How Many Colors = ", screen::EndLine::no);
  screen.print_text("? ", screen::EndLine::no);
  screen.input_number(state.colour_count);
  // 700 becomes 640 and 0 becomes 1; 2.5 passes with its fraction.
  if (state.colour_count > kMaxColours) state.colour_count = kMaxColours;
  if (state.colour_count < kMinColours) state.colour_count = kMinColours;
}

}  // namespace colour_pattern
