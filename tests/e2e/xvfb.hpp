#pragma once
// A private X server for one test: Xvfb picks a free display number itself and
// reports it on a pipe, so tests running in parallel never collide. No window
// manager runs on it; the harness does the little a window manager would.
#include <memory>
#include <string>

#include "child_process.hpp"

namespace e2e {

// The server's one screen, in pixels.
struct ScreenSize {
  int width = 1024;
  int height = 768;
};

class Xvfb {
 public:
  // Returns once the server accepts connections; throws if it never does.
  explicit Xvfb(ScreenSize size = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // ":N"

  // The server dies at once, as when the display goes away under its clients: SIGKILL,
  // so no client is told goodbye. Its socket is removed after it, and its display number
  // stays taken until this object goes, so that no other server answers on it meanwhile.
  void kill_now();

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
  bool held_after_kill_ = false;  // the lock file is this process's
  int abstract_socket_ = -1;      // the killed server's abstract socket name, held
};

// A display name no server answers on, for testing the program without a display.
std::string unused_display();

}  // namespace e2e
