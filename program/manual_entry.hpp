#pragma once
// The manual colour entry started by "w" or "W": a new count and the palette index
// of every colour, typed one by one.
#include "program_state.hpp"
#include "screen.hpp"

namespace colour_pattern {

void enter_colours(screen::Screen& screen, ProgramState& state);

}  // namespace colour_pattern
