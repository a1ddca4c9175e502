// colour_pattern: opens the window and runs the program on its own thread.
#include "main_cycle.hpp"
#include "desktop/window.hpp"

int main() {
  return screen::run_in_window([](screen::Screen& screen) { colour_pattern::run_program(screen); });
}
