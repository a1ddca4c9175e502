/*
 * Looks up table entries by rounded float index and fills them in rotation.
 */
#include "program_state.hpp"

#include "screen.hpp"

namespace colour_pattern {

float& entry(ColourTable& table, float index) {
  // 2.5 selects slot 2 and 3.5 slot 4; the rounded index must lie in 0..640.
  return table[static_cast<std::size_t>(screen::round_half_even(index))];
}

float entry(const ColourTable& table, float index) {
  return table[static_cast<std::size_t>(screen::round_half_even(index))];
}

void fill_auto_colours(ProgramState& state) {
  state.auto_colour = 1.0f;
  const float last = state.colour_count;
  for (float i = 1.0f; i <= last; i += 1.0f) {
    entry(state.colour_table, i) = state.auto_colour;
    state.auto_colour += 1.0f;
    // Entry 16 starts again at 1.
    if (state.auto_colour > kAutoColours) state.auto_colour = 1.0f;
  }
}

}  // namespace colour_pattern
