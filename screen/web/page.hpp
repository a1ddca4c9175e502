#pragma once
// The web page backend: `program` runs on the page's own thread against the page's
// 640 x 480 canvas (id "screen") and hands the thread back to the page at every wait
// and poll; it reaches the page only through the key queue and the pixels.
#include "host.hpp"

namespace screen {

// Runs `program` in the page. Returns to the page's event loop at the program's first
// wait; from then on the page's events drive the program, the painting and the keys.
// When the program ends (the end prompt, or returning) it stops and the page says so.
void run_in_page(const Program& program);

}  // namespace screen
