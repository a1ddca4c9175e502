#pragma once
// The program's icon on its window, for window lists and title bars that show one.
struct SDL_Window;

namespace screen {

// Gives `window` the program's icon, built into the program; a display system without
// window icons ignores it.
void set_window_icon(SDL_Window* window);

}  // namespace screen
