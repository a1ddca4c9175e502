// colour_pattern: answers --help and --version, otherwise opens a window and runs the
// program on its own thread.
#include <iostream>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "host_choice.hpp"
#include "main_cycle.hpp"
#include "program_identity.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const auto status = colour_pattern::answer_command_line(arguments, std::cout, std::cerr)) {
    return *status;
  }
  return screen::run_on_desktop(colour_pattern::kIdentity, [](screen::Screen& screen) {
    colour_pattern::run_program(screen);
  });
}
