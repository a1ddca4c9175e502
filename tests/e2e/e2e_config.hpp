#pragma once
// Paths the build hands to the end-to-end tests.
#include <initializer_list>

namespace e2e {

inline constexpr const char* kXvfbPath = E2E_XVFB_PATH;
inline constexpr const char* kXdotoolPath = E2E_XDOTOOL_PATH;
inline constexpr const char* kProgramPath = E2E_PROGRAM_PATH;
// The second program on the screen runtime, under the tests' identity; "" in a build
// without it.
inline constexpr const char* kIdentityProbePath = E2E_IDENTITY_PROBE_PATH;
// The words that start a program of this build, before its path: none for a native build,
// the emulator's command for a cross build (this machine cannot run the program itself).
inline constexpr std::initializer_list<const char*> kProgramEmulator = {E2E_PROGRAM_EMULATOR};

}  // namespace e2e
