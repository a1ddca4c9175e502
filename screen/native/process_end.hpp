#pragma once
// How a desktop host's process ends while the program thread may still be drawing.
#include <string_view>

namespace screen {

// Ends the process at once with `exit_code`, stdio flushed first: no exit handlers run,
// and nothing is shut down behind the still running program thread.
[[noreturn]] void end_process_now(int exit_code);

// The connection to the display is gone: says so in one line on stderr, "<name>: the
// connection to the display was lost", and ends the process at once with 1.
[[noreturn]] void end_for_lost_display(std::string_view name);

// The program thread, once it has asked the window's thread to end the process, waits
// here for the end without touching anything again.
[[noreturn]] void park_program_thread();

}  // namespace screen
