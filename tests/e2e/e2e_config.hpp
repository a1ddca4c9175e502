#pragma once
// Paths the build hands to the end-to-end tests.
namespace e2e {

inline constexpr const char* kXvfbPath = E2E_XVFB_PATH;
inline constexpr const char* kXdotoolPath = E2E_XDOTOOL_PATH;
inline constexpr const char* kProgramPath = E2E_PROGRAM_PATH;

}  // namespace e2e
