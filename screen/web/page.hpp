#pragma once
// The web page backend: the page's main thread paints the canvas and takes the
// keyboard; `program` runs on a thread of its own and reaches the page only through
// the key queue and the pixels.
#include "host.hpp"

namespace screen {

// Starts `program` against the page's 640 x 480 canvas (id "screen") and returns at
// once: from then on the page's event loop drives the painting and the keys. When the
// program ends (the end prompt, or returning), its thread ends and the page says so.
void run_in_page(Program program);

}  // namespace screen
