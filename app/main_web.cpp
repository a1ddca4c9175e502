// colour_pattern in a web page: the program runs on the page's own thread, unwound at
// its waits; main returns at the first of them and the page's event loop goes on.
#include "main_cycle.hpp"
#include "web/page.hpp"

int main() {
  screen::run_in_page([](screen::Screen& screen) { colour_pattern::run_program(screen); });
}
