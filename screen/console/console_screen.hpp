#pragma once
// The whole screen at a Linux text console, with no display server: the picture shown
// through KMS on the display's current mode, keys read from the kernel's input devices
// under the console's keyboard layout. The calling (main) thread owns the display, the
// keyboards and the console's modes; the program runs on a second thread and meets them
// only in the key queue and the published pixels.
#include <optional>
#include <string>
#include <string_view>

#include "host.hpp"

namespace screen {

// Takes the screen of the text console the program was started at (its standard input,
// output or error) and runs `program` on it; `name` starts the program's lines on stderr.
// nullopt, at once and with nothing changed, when there is no such console or no display
// to show it on: `why_not` then says why in a few words. Otherwise the process ends
// inside, the console's text mode, keyboard and display given back first: 0 after the end
// prompt, by the signal on SIGTERM, SIGINT or SIGHUP, 1 with one line on stderr when the
// screen is lost.
std::optional<int> run_on_console(std::string_view name, const Program& program,
                                  std::string& why_not);

}  // namespace screen
