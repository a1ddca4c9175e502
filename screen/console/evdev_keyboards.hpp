#pragma once
// The keyboards as the kernel reports them: every /dev/input/event* device with letter
// keys, grabbed so that its keys reach this program alone and not the console's tty, and
// those plugged in later (the folder watched).
#include <poll.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace screen {

class EvdevKeyboards {
 public:
  // `on_key(code, value)`: each key event (value 0 release, 1 press, 2 repeat).
  using KeyEvent = std::function<void(std::uint16_t code, int value)>;

  EvdevKeyboards();
  ~EvdevKeyboards();
  EvdevKeyboards(const EvdevKeyboards&) = delete;
  EvdevKeyboards& operator=(const EvdevKeyboards&) = delete;

  // The folder's watch and then the devices, for poll; fds_ready takes what came.
  void add_poll_fds(std::vector<pollfd>& fds) const;
  void fds_ready(const pollfd* fds, const KeyEvent& on_key);

  // Lights the keyboards' Num Lock, Caps Lock and Scroll Lock lights as given; a keyboard
  // plugged in later gets them too.
  void set_lights(bool num, bool caps, bool scroll);

  // Another console takes the keyboards, and gives them back.
  void release();
  void acquire();
  // Whether any keyboard is open.
  bool any() const { return !devices_.empty(); }

 private:
  void open_device(const std::string& path);
  void light(int fd) const;

  struct Device {
    int fd;
  };
  int watch_fd_;
  std::vector<Device> devices_;
  bool grabbed_ = true;
  std::array<bool, 3> lights_{};  // num, caps, scroll
};

}  // namespace screen
