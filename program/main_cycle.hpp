#pragma once
// Start-up and the redraw-and-poll cycle.
#include "program_state.hpp"
#include "screen.hpp"

namespace colour_pattern {

// The program's entry: screen mode, count prompt, automatic colours, then frames and
// key polls until "q" or "Q"; ends the process through the end prompt.
[[noreturn]] void run_program(screen::Screen& screen);

}  // namespace colour_pattern
