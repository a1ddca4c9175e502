#pragma once
// The program's icon on its window, for window lists and title bars that show one.
#include "identity.hpp"

struct SDL_Window;

namespace screen {

// Gives `window` the icon `icon`; an empty or malformed one, or a display system without
// window icons, leaves the window as it is.
void set_window_icon(SDL_Window* window, const IconPixels& icon);

}  // namespace screen
