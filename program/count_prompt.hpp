#pragma once
// The colour-count prompt, asked at start-up and at the start of every manual entry.
#include "program_state.hpp"
#include "screen.hpp"

namespace colour_pattern {

// Asks "How Many Colors = ? " and clamps the answer to [1, 640].
void ask_colour_count(screen::Screen& screen, ProgramState& state);

}  // namespace colour_pattern
