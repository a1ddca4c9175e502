/*
 * Runs a headless sway as the user nobody out of a private directory and talks to it through
 * swaymsg. The constructor writes the configuration, starts the process and polls until it has
 * found both sockets and had an answer; message() depends on the IPC path stored by that polling,
 * and tree() is built on message(). The destructor ends the process before it deletes the
 * directory. find_view searches JSON of the kind tree() returns.
 */
#include "sway.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "wayland_config.hpp"

namespace e2e {
namespace {

// No XWayland by default: the program must reach the compositor natively. No bar, no
// wallpaper: nothing else on the screen, and no process of sway's own to reap.
constexpr char kNative[] = "xwayland disable\n";
constexpr char kWithXwayland[] = "xwayland force\n";

std::filesystem::path make_sway_dir() {
  // Mode 0711: other users can pass through to a path they know, but cannot list the directory.
  std::filesystem::path dir = make_private_dir("sway-e2e");
  // nobody must pass through to its runtime directory, and read the configuration.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all |
                                        std::filesystem::perms::group_exec |
                                        std::filesystem::perms::others_exec);
  return dir;
}

// Changing a file's owner takes root or CAP_CHOWN on Linux; without it this throws.
void give_to_nobody(const std::filesystem::path& path) {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user nobody to run sway as");
  if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
    throw std::system_error(errno, std::generic_category(), "chown " + path.string());
}

}  // namespace

Sway::Sway(Xwayland xwayland, std::string_view extra_config)
    : base_dir_(make_sway_dir()), runtime_dir_(base_dir_ / "runtime") {
  std::filesystem::create_directory(runtime_dir_);
  // The XDG specification wants the runtime directory at mode 0700 and owned by the user of the
  // session, here nobody.
  std::filesystem::permissions(runtime_dir_, std::filesystem::perms::owner_all);
  give_to_nobody(runtime_dir_);
  const std::filesystem::path config = base_dir_ / "config";
  // The temporary stream closes at the end of this statement, so the file is complete before sway
  // is spawned.
  std::ofstream(config) << (xwayland == Xwayland::started ? kWithXwayland : kNative)
                        << extra_config;
  std::filesystem::permissions(config, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);

  SpawnOptions options;
  // setpriv replaces itself with sway, so the child's pid is sway's own; x_display() relies on
  // that.
  options.argv = {kSetprivPath, "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                  kSwayPath,    "--config",       config.string()};
  options.environment = {"XDG_RUNTIME_DIR=" + runtime_dir_.string(),
                         "HOME=" + runtime_dir_.string(),
                         "WLR_BACKENDS=headless",
                         "WLR_RENDERER=pixman",
                         "WLR_LIBINPUT_NO_DEVICES=1",
                         "WLR_HEADLESS_OUTPUTS=1"};
  options.capture_stderr = true;
  server_ = std::make_unique<ChildProcess>(options);

  // sway names its sockets itself: the first free wayland-N, and an IPC socket with its pid.
  const testing::AssertionResult up = wait_until(
      "sway's sockets and an answer on its IPC socket",
      [this] {
        // With an error code, a directory that cannot be opened gives an empty loop, and the next
        // poll tries again.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_dir_, error)) {
          const std::string name = entry.path().filename().string();
          // The socket test passes over the lock file, such as wayland-1.lock beside wayland-1.
          if (entry.is_socket() && name.starts_with("wayland-")) wayland_display_ = name;
          if (entry.is_socket() && name.starts_with("sway-ipc.")) ipc_socket_ = entry.path();
        }
        // The query comes last: it needs the IPC path, and a socket file can exist before sway
        // answers on it.
        return !wayland_display_.empty() && !ipc_socket_.empty() &&
               message({"-t", "get_version"}).has_value();
      },
      10s, 5ms, while_running(*server_, "sway"));
  if (!up) {
    // Taken before the process object goes. A constructor that throws gets no destructor call, so
    // the cleanup is repeated here.
    const std::string output = server_->captured_output();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(base_dir_, ignored);
    throw std::runtime_error("sway did not start (" + std::string(up.message()) + "):\n" + output);
  }
}

Sway::~Sway() {
  // Asked to end, sway takes its XWayland's display and sockets down with it.
  if (server_) server_->stop(SIGTERM, 2s);
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(base_dir_, ignored);
}

// Starts one swaymsg for each call; a non-zero exit gives nullopt.
std::optional<std::string> Sway::message(const std::vector<std::string>& arguments) const {
  SpawnOptions options;
  options.argv = {kSwaymsgPath, "--socket", ipc_socket_.string()};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  std::string output;
  if (run_tool(options, kToolGuard, &output) != 0) return std::nullopt;
  return output;
}

std::optional<nlohmann::json> Sway::tree() const {
  const std::optional<std::string> text = message({"--raw", "-t", "get_tree"});
  if (!text) return std::nullopt;
  // The final false makes bad JSON a discarded value instead of an exception.
  nlohmann::json tree = nlohmann::json::parse(*text, nullptr, false);
  if (tree.is_discarded()) return std::nullopt;
  return tree;
}

std::optional<std::string> Sway::x_display() const {
  // sway (wlroots) takes display N for its XWayland with a lock file holding its own pid.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(".X") || !name.ends_with("-lock")) continue;
    std::ifstream lock(entry.path());
    long holder = 0;
    // For ".X12-lock", 9 characters, this takes 9 - 7 = 2 from position 2: ":12". Reading a number
    // skips blanks that pad the pid.
    if (lock >> holder && holder == server_->pid()) return ":" + name.substr(2, name.size() - 7);
  }
  return std::nullopt;
}

// Depth first, tiled children before floating ones. A node without a pid counts as 0, so pid must
// not be 0.
std::optional<nlohmann::json> find_view(const nlohmann::json& tree, int pid) {
  if (tree.value("pid", 0) == pid && tree.contains("app_id")) return tree;
  for (const char* children : {"nodes", "floating_nodes"}) {
    if (!tree.contains(children)) continue;
    for (const nlohmann::json& child : tree[children]) {
      if (auto found = find_view(child, pid)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace e2e
