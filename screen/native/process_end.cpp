#include "process_end.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace screen {

void end_process_now(int exit_code) {
  std::fflush(nullptr);
#ifdef _WIN32
  // ExitProcess would first detach every DLL, the display driver's among them, while the
  // program thread still runs; Wine's server kills a process that takes over a second to
  // finish exiting (exit code 137, seen once on a loaded machine). Terminating the
  // process skips all of that and keeps the exit code.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
#endif
  std::_Exit(exit_code);
}

void end_for_lost_display(std::string_view name) {
  std::fprintf(stderr, "%.*s: the connection to the display was lost\n",
               static_cast<int>(name.size()), name.data());
  end_process_now(1);
}

void park_program_thread() {
  const std::atomic<bool> never{false};
  for (;;) never.wait(false);
}

}  // namespace screen
