// colour_pattern in a web page: the page paints the canvas and takes the keys, the
// program runs on its own thread. main returns at once; the page's event loop goes on.
#include "main_cycle.hpp"
#include "web/page.hpp"

int main() {
  screen::run_in_page([](screen::Screen& screen) { colour_pattern::run_program(screen); });
}
