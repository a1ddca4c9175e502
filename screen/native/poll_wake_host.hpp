#pragma once
// The runtime's host for a desktop host whose main thread sleeps in one poll() (the
// Wayland window, the console): called on the program thread, it reaches the main thread
// only through two atomics and an eventfd that wakes that poll. Linux only.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "host.hpp"
#include "native/process_end.hpp"

namespace screen {

class PollWakeHost final : public HostHooks {
 public:
  explicit PollWakeHost(int wake_fd) : wake_fd_(wake_fd) {}

  void show_now() override {
    // One wake-up for any number of requests not yet taken: the refresh shows them all.
    if (!show_requested_.exchange(true, std::memory_order_acq_rel)) wake();
  }

  [[noreturn]] void end_process(int exit_code) override {
    exit_code_.store(exit_code, std::memory_order_release);
    wake();
    park_program_thread();
  }

  // Main thread, after the eventfd fired.
  bool take_show_request() { return show_requested_.exchange(false, std::memory_order_acquire); }
  int exit_code() const { return exit_code_.load(std::memory_order_acquire); }
  static constexpr int kRunning = -1;

 private:
  void wake() const {
    const std::uint64_t one = 1;
    // A full counter (never in practice) already means a wake-up is pending.
    while (write(wake_fd_, &one, sizeof one) < 0 && errno == EINTR) {}
  }

  const int wake_fd_;
  std::atomic<bool> show_requested_{false};
  std::atomic<int> exit_code_{kRunning};
};

}  // namespace screen
