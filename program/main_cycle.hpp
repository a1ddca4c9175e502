#pragma once
// Start-up, the count prompt and the redraw-and-poll cycle.
#include "program_state.hpp"
#include "screen.hpp"

namespace colour_pattern {

// The program's entry: screen mode, count prompt, automatic colours, then frames and
// key polls until "q" or "Q"; ends the process through the end prompt.
[[noreturn]] void run_program(screen::Screen& screen);

// Asks "How Many Colors = ? " and clamps the answer to [1, 640].
void ask_colour_count(screen::Screen& screen, ProgramState& state);

// Entries 1..count get palette indices 1..15 in rotation.
void fill_auto_colours(ProgramState& state);

// What the cycle does with the key just taken: false when it must end.
bool handle_key(screen::Screen& screen, ProgramState& state);

}  // namespace colour_pattern
