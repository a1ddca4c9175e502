// colour_pattern: opens a window and runs the program on its own thread.
#include <iostream>
#include <string_view>

#include "host_choice.hpp"
#include "main_cycle.hpp"
#include "version.hpp"

int main(int argc, char** argv) {
  // "--version" is the one argument understood, for packaging and bug reports; the
  // program has no other options, so anything else is ignored and it starts as usual.
  if (argc > 1 && std::string_view(argv[1]) == "--version") {
    std::cout << "colour_pattern " << colour_pattern::kVersion << '\n';
    return 0;
  }
  return screen::run_on_desktop(
      [](screen::Screen& screen) { colour_pattern::run_program(screen); });
}
