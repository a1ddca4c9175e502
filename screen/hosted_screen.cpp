/*
 * Starts the program on a detached thread that ends the process once the program returns.
 */
#include <thread>
#include <utility>

#include "host.hpp"

namespace screen {

void HostedScreen::start_program_thread(Program program) {
  std::thread([this, program = std::move(program)] {
    program(screen_);
    parts_.host.end_process(0);
  }).detach();
}

}  // namespace screen
