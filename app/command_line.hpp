#pragma once
// What the command line asks for: help, the version, or the program itself. Kept apart
// from main() so that every answer, and its exit status, is tested without a window.
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace colour_pattern {

// Exit status for arguments the program does not take, as command-line tools use it.
inline constexpr int kUsageExitStatus = 2;

// Reads the arguments after the program's name, left to right. `--help` or `-h` prints
// the help to `out`, `--version` the version; the first of them answers and the rest are
// not looked at. Any other argument before them is refused with one line on `err`.
// Returns the exit status when the program should not start, nothing when it should.
std::optional<int> answer_command_line(std::span<const std::string_view> arguments,
                                       std::ostream& out, std::ostream& err);

}  // namespace colour_pattern
