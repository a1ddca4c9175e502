#pragma once
// The tools the build found for the Wayland end-to-end tests.
namespace e2e {

inline constexpr const char* kSwayPath = E2E_SWAY_PATH;
inline constexpr const char* kSwaymsgPath = E2E_SWAYMSG_PATH;
inline constexpr const char* kGrimPath = E2E_GRIM_PATH;
inline constexpr const char* kSetprivPath = E2E_SETPRIV_PATH;
inline constexpr const char* kWestonPath = E2E_WESTON_PATH;
inline constexpr const char* kXdotoolPath = E2E_XDOTOOL_PATH;
// Empty where the desktop's compositor is not installed.
inline constexpr const char* kMutterPath = E2E_MUTTER_PATH;
inline constexpr const char* kKwinPath = E2E_KWIN_PATH;
inline constexpr const char* kBreezeDecorationPath = E2E_BREEZE_DECORATION_PATH;
inline constexpr const char* kDbusDaemonPath = E2E_DBUS_DAEMON_PATH;
inline constexpr const char* kGdbusPath = E2E_GDBUS_PATH;

// The window's app id, the desktop entry's id, as the build gives it.
inline constexpr const char* kAppId = E2E_APP_ID;
// The build's desktop entry (<app id>.desktop) and icons (icons/<size>x<size>/apps/), as
// the package installs them.
inline constexpr const char* kPackagingDir = E2E_PACKAGING_DIR;

}  // namespace e2e
