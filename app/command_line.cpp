/*
 * Settles the arguments that need no window, before main() opens a display. One loop walks the
 * arguments, and each path through its body returns, so the first argument alone decides the
 * outcome. The text goes to whichever of the two passed streams fits, and the returned status
 * tells main() whether to stop or start.
 */
#include "command_line.hpp"

#include "version.hpp"

namespace colour_pattern {

namespace {

// The adjacent literals join into one string, so each line needs its own \n. Keys, ranges and exit
// statuses are repeated here as plain text: a change to kUsageExitStatus, for one, must be made
// here by hand.
constexpr std::string_view kHelp =
    "Usage: colour_pattern [--help | --version]\n"
    "\n"
    "Mixes colours of a 16-colour palette into fine stripes on a 640 x 480 screen.\n"
    "It asks \"How Many Colors = ?\" (1 to 640), gives the colours the palette indices\n"
    "1 to 15 in rotation and fills the window with a pattern in which neighbouring\n"
    "pixels step through them; a bar below shows one box per colour.\n"
    "\n"
    "Keys (one is taken after every frame):\n"
    "  w, W        ask for a new count, then the palette index (0-15) of each colour\n"
    "  q, Q        show \"Press any key to continue\"; the next key ends the program\n"
    "  other keys  cost one frame\n"
    "At a number prompt Backspace deletes the last character, Enter ends the number.\n"
    "Closing the window ends the program at any time.\n"
    "\n"
    "Options:\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "The window opens on the Wayland compositor named by WAYLAND_DISPLAY, otherwise\n"
    "on the X display named by DISPLAY. With neither, started at a Linux\n"
    "text console, it takes the whole screen; the user needs the console's display\n"
    "and keyboard (logind gives them to the session at the console, else membership\n"
    "of the video and input groups). There the end prompt ends it, or SIGTERM from\n"
    "elsewhere; Ctrl+Alt+F1..F12 switch consoles.\n"
    "\n"
    "Exit status: 0 after the end prompt, when the window is closed and after --help\n"
    "or --version; 1 when the window cannot be opened or the display is lost; 2 for\n"
    "an argument the program does not take.\n";

}  // namespace

std::optional<int> answer_command_line(std::span<const std::string_view> arguments,
                                       std::ostream& out, std::ostream& err) {
  // `--version --help` prints just the version, and `foo --help` refuses foo without printing the
  // help.
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      out << kHelp;
      return 0;
    }
    if (argument == "--version") {
      out << "colour_pattern " << kVersion << '\n';
      return 0;
    }
    // The size test makes a lone "-" an unexpected argument, while "-x" is an unknown option; an
    // empty argument is also unexpected and shows as ''.
    const std::string_view kind =
        argument.starts_with('-') && argument.size() > 1 ? "unknown option" : "unexpected argument";
    err << "colour_pattern: " << kind << " '" << argument
        << "'; 'colour_pattern --help' lists what it takes\n";
    return kUsageExitStatus;
  }
  // Reached only when there are no arguments at all.
  return std::nullopt;
}

}  // namespace colour_pattern
