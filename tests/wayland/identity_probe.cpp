// A second program on the screen runtime: the same prompts and patterns, started through
// the same host choice as the real entry point, under the test identity
// (test_identity.hpp) rather than the program's own.
#include "host_choice.hpp"
#include "main_cycle.hpp"
#include "test_identity.hpp"

int main() {
  return screen::run_on_desktop(test_support::kTestIdentity, [](screen::Screen& screen) {
    colour_pattern::run_program(screen);
  });
}
