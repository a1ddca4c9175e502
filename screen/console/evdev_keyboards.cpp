/*
 * Finds the keyboards among the kernel's input devices and hands their key events to a callback.
 * The constructor watches the folder and scans it; each later round goes through add_poll_fds(),
 * poll and fds_ready(), which rely on one order of devices_. Whether scanned or announced, a
 * device passes through open_device(), which filters out doubles and non-keyboards. grabbed_ and
 * lights_ are remembered so that a keyboard found later can be set up like the others.
 */
#include "evdev_keyboards.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace screen {

namespace {

constexpr char kInputDir[] = "/dev/input";

bool has_bit(const unsigned long* bits, unsigned bit) {
  constexpr unsigned kPerLong = sizeof(unsigned long) * CHAR_BIT;
  return ((bits[bit / kPerLong] >> (bit % kPerLong)) & 1UL) != 0;
}

// A keyboard to type on, not a power button or a mouse: it has letter keys and Enter.
bool is_keyboard(int fd) {
  constexpr unsigned kPerLong = sizeof(unsigned long) * CHAR_BIT;
  // Rounded up to hold bits 0 to KEY_MAX inclusive: with KEY_MAX 767 and 64-bit longs, (767 + 64)
  // / 64 gives 12 longs, 768 bits.
  std::array<unsigned long, (KEY_MAX + kPerLong) / kPerLong> keys{};
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys.data()) < 0) return false;
  return has_bit(keys.data(), KEY_A) && has_bit(keys.data(), KEY_Z) &&
         has_bit(keys.data(), KEY_ENTER);
}

bool is_event_device(std::string_view name) { return name.starts_with("event"); }

}  // namespace

// The watch is set before the folder is read, so a device that appears in between is announced,
// listed or both, but not missed. IN_ATTRIB matters because a new node may refuse to open until
// its rights are changed.
EvdevKeyboards::EvdevKeyboards() : watch_fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (watch_fd_ >= 0) inotify_add_watch(watch_fd_, kInputDir, IN_CREATE | IN_ATTRIB);
  DIR* dir = opendir(kInputDir);
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (is_event_device(entry->d_name)) open_device(std::string(kInputDir) + "/" + entry->d_name);
  }
  closedir(dir);
}

EvdevKeyboards::~EvdevKeyboards() {
  for (const Device& device : devices_) close(device.fd);
  if (watch_fd_ >= 0) close(watch_fd_);
}

void EvdevKeyboards::open_device(const std::string& path) {
  // Written to as well: its lock lights.
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened = {};
  for (const Device& device : devices_) {
    // A device announced twice (created, then its rights given) is opened once.
    struct stat known = {};
    if (fstat(fd, &opened) == 0 && fstat(device.fd, &known) == 0 &&
        opened.st_rdev == known.st_rdev) {
      close(fd);
      return;
    }
  }
  if (!is_keyboard(fd)) {
    close(fd);
    return;
  }
  // While another console has the keyboards, a new one is kept open but not grabbed; acquire()
  // grabs it later.
  if (grabbed_) {
    ioctl(fd, EVIOCGRAB, 1);
    light(fd);
  }
  devices_.push_back({fd});
}

void EvdevKeyboards::set_lights(bool num, bool caps, bool scroll) {
  lights_ = {num, caps, scroll};
  for (const Device& device : devices_) light(device.fd);
}

void EvdevKeyboards::light(int fd) const {
  const std::array<std::uint16_t, 3> codes = {LED_NUML, LED_CAPSL, LED_SCROLLL};
  std::array<input_event, 4> events{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    events[i].type = EV_LED;
    events[i].code = codes[i];
    events[i].value = lights_[i] ? 1 : 0;
  }
  events[3].type = EV_SYN;
  events[3].code = SYN_REPORT;
  // A keyboard without lights takes the write and does nothing.
  [[maybe_unused]] const ssize_t wrote = write(fd, events.data(), sizeof events);
}

void EvdevKeyboards::add_poll_fds(std::vector<pollfd>& fds) const {
  // Goes in even when it is -1: poll skips a negative descriptor, and fds_ready() counts on the
  // devices starting at index 1.
  fds.push_back({watch_fd_, POLLIN, 0});
  for (const Device& device : devices_) fds.push_back({device.fd, POLLIN, 0});
}

void EvdevKeyboards::fds_ready(const pollfd* fds, const KeyEvent& on_key) {
  // The devices first: the list may grow below, and fds holds those polled.
  std::vector<int> gone;
  // fds[i + 1] belongs to devices_[i], so devices_ must not have changed since add_poll_fds()
  // filled the list.
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    const pollfd& polled = fds[i + 1];
    if (polled.revents == 0) continue;
    std::array<input_event, 64> events{};
    for (;;) {
      const ssize_t got = read(polled.fd, events.data(), sizeof events);
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) gone.push_back(polled.fd);  // unplugged
        break;
      }
      const std::size_t count = static_cast<std::size_t>(got) / sizeof(input_event);
      for (std::size_t e = 0; e < count; ++e) {
        if (events[e].type == EV_KEY) on_key(events[e].code, events[e].value);
      }
      // Fewer than 64 events means the queue was emptied; a full buffer may have left more behind.
      if (count < events.size()) break;
    }
  }
  // Done after the loop, since erasing inside it would shift devices_ against fds.
  for (const int fd : gone) {
    std::erase_if(devices_, [fd](const Device& d) { return d.fd == fd; });
    close(fd);
  }
  if ((fds[0].revents & POLLIN) != 0) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = read(watch_fd_, buffer.data(), buffer.size())) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0 && is_event_device(event->name)) {
          open_device(std::string(kInputDir) + "/" + event->name);
        }
        // Records vary in length: len counts the name with its padding, so the next one starts
        // after header plus len.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
}

void EvdevKeyboards::release() {
  grabbed_ = false;
  for (const Device& device : devices_) ioctl(device.fd, EVIOCGRAB, 0);
}

void EvdevKeyboards::acquire() {
  grabbed_ = true;
  for (const Device& device : devices_) {
    ioctl(device.fd, EVIOCGRAB, 1);
    // Keys pressed while another console had them are not this program's.
    std::array<input_event, 64> events{};
    // The descriptor does not block, so the read fails once the queue is empty and ends the loop.
    while (read(device.fd, events.data(), sizeof events) > 0) {}
  }
}

}  // namespace screen
