#pragma once
// How a desktop host's process ends while the program thread may still be drawing.

namespace screen {

// Ends the process at once with `exit_code`, stdio flushed first: no exit handlers run,
// and nothing is shut down behind the still running program thread.
[[noreturn]] void end_process_now(int exit_code);

}  // namespace screen
