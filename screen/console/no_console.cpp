// Where libdrm or xkbcommon is missing: the console's screen is never had.
#include "console/console_screen.hpp"

namespace screen {

std::optional<int> run_on_console(std::string_view, const Program&, std::string& why_not) {
  why_not = "this build has no console screen";
  return std::nullopt;
}

}  // namespace screen
