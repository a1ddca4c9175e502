#include "xvfb.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "e2e_config.hpp"

namespace e2e {
namespace {

constexpr auto kStartGuard = 10s;

// Both ends of a pipe, closed when it goes out of scope.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  ~Pipe() {
    close_write();
    close(fds_[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_write() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// The display number Xvfb writes, newline-terminated, once it is ready.
std::string read_display_number(int fd, ChildProcess& server) {
  std::string number;
  bool closed = false;  // the server closed the pipe without a number
  const Hopeless server_gone = while_running(server, "Xvfb");
  const testing::AssertionResult told = wait_until(
      "Xvfb's display number",
      [&] {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) return false;  // the pause between two looks
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        closed = got == 0;
        if (got != 1 || c == '\n') return got == 1;
        number += c;
        return false;
      },
      kStartGuard, 0ms,
      [&]() -> std::optional<std::string> {
        if (closed) return "Xvfb closed the pipe";
        return server_gone();
      });
  if (!told) {
    throw std::runtime_error(std::string(told.message()) + "; its output:\n" +
                             server.captured_output());
  }
  return number;
}

bool accepts_connections(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XCloseDisplay(connection);
  return true;
}

}  // namespace

Xvfb::Xvfb(ScreenSize size) {
  Pipe number_pipe;
  SpawnOptions options;
  // -noreset: by default the server resets when its last client leaves, and a client
  // connecting during that reset is refused; the harness connects and leaves repeatedly.
  options.argv = {
      kXvfbPath,   "-displayfd",
      "3",         "-screen",
      "0",         std::to_string(size.width) + "x" + std::to_string(size.height) + "x24",
      "-nolisten", "tcp",
      "-noreset"};
  options.capture_stderr = true;
  options.pass_fd_as_3 = number_pipe.write_end();
  server_ = std::make_unique<ChildProcess>(options);
  number_pipe.close_write();  // only the server holds it now, so its exit ends the read
  display_ = std::string(":").append(read_display_number(number_pipe.read_end(), *server_));

  const testing::AssertionResult up = wait_until(
      "Xvfb on " + display_ + " to accept connections",
      [this] { return accepts_connections(display_); }, kStartGuard, 10ms,
      while_running(*server_, "Xvfb"));
  if (!up) {
    throw std::runtime_error(std::string(up.message()) + "; its output:\n" +
                             server_->captured_output());
  }
}

Xvfb::~Xvfb() {
  server_->stop(SIGTERM, 2s);
  if (abstract_socket_ >= 0) close(abstract_socket_);
  if (held_after_kill_) {
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + display_.substr(1) + "-lock", ignored);
  }
}

void Xvfb::kill_now() {
  // The display's number stays taken until this object goes: a server of a test running
  // beside this one would otherwise take the number at once, and a client still on its
  // way to this display (a program starting up) would find that server instead of none.
  // So the lock becomes this process's own before the server dies (a starting server
  // takes it for a live one's, and there is no moment when it is stale), and the killed
  // server's socket goes.
  const std::string number = display_.substr(1);
  const std::string lock = "/tmp/.X" + number + "-lock";
  const std::string taken = lock + ".harness";
  std::error_code ignored;
  if (std::FILE* file = std::fopen(taken.c_str(), "w")) {
    std::fprintf(file, "%10ld\n", static_cast<long>(getpid()));
    std::fclose(file);
    std::filesystem::rename(taken, lock, ignored);
  }
  held_after_kill_ = true;
  server_->stop(SIGKILL, 2s);
  std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
  // A server chooses its number by the abstract socket it can bind, which Xlib also tries
  // first: bound here, never listened on, it refuses every client and every other server.
  const std::string name = "/tmp/.X11-unix/X" + number;
  abstract_socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy(name.begin(), name.end(), address.sun_path + 1);  // sun_path[0] == 0: abstract
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  // Bound, or refused for another reason than the killed server's socket not yet released.
  wait_until(
      "the killed server's socket name",
      [&] {
        return abstract_socket_ < 0 ||
               bind(abstract_socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
               errno != EADDRINUSE;
      },
      1s, 1ms);
}

std::string unused_display() {
  // Display N listens on this socket and locks this file; with neither there is no server.
  for (int n = 4000;; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock")) {
      return ":" + number;
    }
  }
}

}  // namespace e2e
