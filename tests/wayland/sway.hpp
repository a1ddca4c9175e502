#pragma once
// A private headless sway for one test: no outputs but a virtual one, no XWayland,
// its own runtime directory, so tests running in parallel never meet. sway refuses to
// run as root, so it runs as `nobody`; the test, as root, still reaches its sockets.
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.hpp"

namespace e2e {

class Sway {
 public:
  // XWayland for X11 clients, started with sway, or none (the tests' default).
  enum class Xwayland { none, started };

  // Returns once sway answers on its IPC socket; throws if it never does. `config`: lines
  // added to sway's configuration (window rules, output settings).
  explicit Sway(Xwayland xwayland = Xwayland::none, std::string_view config = {});
  ~Sway();
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;

  // What a client of this compositor needs in its environment.
  const std::filesystem::path& runtime_dir() const { return runtime_dir_; }
  const std::string& wayland_display() const { return wayland_display_; }
  std::vector<std::string> client_environment() const {
    return {"XDG_RUNTIME_DIR=" + runtime_dir_.string(), "WAYLAND_DISPLAY=" + wayland_display_};
  }

  // swaymsg with `arguments`; its standard output, or nullopt when it failed.
  std::optional<std::string> message(const std::vector<std::string>& arguments) const;
  // The layout tree (swaymsg -t get_tree).
  std::optional<nlohmann::json> tree() const;

  // The X display of sway's XWayland (":N"), once it has taken one.
  std::optional<std::string> x_display() const;

  // The compositor dies at once, as when a session ends under its clients.
  void kill_now() { server_.reset(); }

 private:
  std::filesystem::path base_dir_;  // ours, traversable by nobody
  std::filesystem::path runtime_dir_;
  std::filesystem::path ipc_socket_;
  std::string wayland_display_;
  std::unique_ptr<ChildProcess> server_;
};

// The view of a window in the tree whose process is `pid`, nullopt while there is none.
std::optional<nlohmann::json> find_view(const nlohmann::json& tree, int pid);

}  // namespace e2e
