#pragma once
// The one way the harness waits: for a condition, under a hang guard, looking again after
// a pause, and naming what it waited for when it gives up. Every wait of the tests and
// the figures goes through wait_until: for a window, its pixels, a server's socket, a
// process's exit, an idle program.
//
//   if (auto up = wait_until("Xvfb to accept connections", accepts, 10s, 10ms); !up) ...
//
// The condition is looked at once at least, even under a guard of 0 ms (one look: "does
// the window show this now?"), and once more after the guard has passed, so that a
// machine that held the test up for the whole guard still gets its look. A failure says
// what was awaited and for how long; the caller adds what it knows (the last look's
// difference, the program's stderr) with <<.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

using namespace std::chrono_literals;

// How long a wait may take before the program counts as hung, unless the caller knows
// better: far above what any step takes even under the sanitizers on a loaded machine.
inline constexpr std::chrono::milliseconds kHangGuard = 5s;

// The pause between two looks at a window that does not yet show what a test waits for.
inline constexpr std::chrono::milliseconds kLookPause{20};

// What ends a wait at once, as lost: nothing while there is still hope, else why not (a
// server that exited, say).
using Hopeless = std::function<std::optional<std::string>()>;

// Looks at `holds` until it is true, `pause` between two looks (0: at once again, for a
// look that takes its own time or a figure timed to the look), for `hang_guard` at the
// most; where `hopeless` says why there is no point, the wait ends there.
testing::AssertionResult wait_until(std::string_view what, const std::function<bool()>& holds,
                                    std::chrono::milliseconds hang_guard,
                                    std::chrono::milliseconds pause = kLookPause,
                                    const Hopeless& hopeless = {});

}  // namespace e2e
