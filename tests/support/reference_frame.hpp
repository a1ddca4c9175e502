#pragma once
// The frame drawn literally, plot by plot and box by box, exactly as the pattern and
// the bar are defined: the reference the program's fast drawing is checked against.
#include "expected_screen.hpp"
#include "headless/headless.hpp"
#include "program_state.hpp"
#include "screen.hpp"

namespace reference {

// The stripes plot by plot, then the bar box by box.
void draw_frame_plot_by_plot(screen::Screen& screen, const colour_pattern::ColourTable& table,
                             float colour_count);

// Literal frames on a headless screen of its own, through the runtime's plot_pixel and
// fill_box, handed back as the picture that screen then shows.
class LiteralFrames {
 public:
  // The frame for `table` and `colour_count` drawn over `before`; valid until the next draw.
  const expected::Picture& draw(const colour_pattern::ColourTable& table, float colour_count,
                                const expected::Picture& before);

 private:
  screen::HeadlessScreen headless_;
  expected::Picture shown_;
};

}  // namespace reference
