#include "console_vm.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace console_vm {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

int connect_unix(const std::filesystem::path& path, Clock::time_point deadline) {
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    if (Clock::now() >= deadline)
      throw std::runtime_error("qemu's socket " + path.string() + " never answered");
    std::this_thread::sleep_for(20ms);
  }
}

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote <= 0) throw std::runtime_error("qemu's socket closed");
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// QMP's name of the key that types `c` on a US keyboard, and whether Shift goes with it.
std::pair<std::string, bool> qcode_of(char c) {
  if (std::isdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
    return {std::string(1, c), false};
  if (std::isupper(static_cast<unsigned char>(c)))
    return {std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))), true};
  switch (c) {
    case '.': return {"dot", false};
    case ',': return {"comma", false};
    case ' ': return {"spc", false};
    case '&': return {"7", true};
    case '-': return {"minus", false};
    default: throw std::invalid_argument(std::string("no key types ") + c);
  }
}

json key_list(std::string_view keys) {
  json list = json::array();
  while (!keys.empty()) {
    const auto dash = keys.find('-', 1);
    const std::string_view name = keys.substr(0, dash);
    list.push_back({{"type", "qcode"}, {"data", std::string(name)}});
    keys = dash == std::string_view::npos ? std::string_view{} : keys.substr(dash + 1);
  }
  return list;
}

std::string send_key_command(const json& keys) {
  // Held 20 ms: well under the keyboard's repeat delay, long enough for any guest.
  return json{{"execute", "send-key"}, {"arguments", {{"keys", keys}, {"hold-time", 20}}}}.dump();
}

std::optional<Screen> read_ppm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  if (!(file >> magic >> width >> height >> max) || magic != "P6" || max != 255)
    return std::nullopt;
  file.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  if (!file.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())))
    return std::nullopt;
  Screen screen{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    screen.pixels[i] =
        (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return screen;
}

}  // namespace

std::string screen_difference(const expected::Picture& want, const Screen& shown,
                              const VmDisplay& display) {
  if (shown.width != display.width || shown.height != display.height) {
    return "the display is " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
           ", not " + std::to_string(display.width) + " x " + std::to_string(display.height);
  }
  const int w = screen::kWidth * display.scale, h = screen::kHeight * display.scale;
  std::vector<std::uint32_t> area(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const bool inside =
          x >= display.left && x < display.left + w && y >= display.top && y < display.top + h;
      if (inside) {
        area[static_cast<std::size_t>(y - display.top) * w + (x - display.left)] = shown.at(x, y);
      } else if (shown.at(x, y) != 0) {
        return "the display is not black around the picture: (" + std::to_string(x) + ", " +
               std::to_string(y) + ") is " + std::to_string(shown.at(x, y));
      }
    }
  }
  return expected::difference(want, expected::XrgbView{w, h, area, display.scale});
}

ConsoleVm::ConsoleVm(const VmDisplay& display, const char* keymap, bool as_user, int console)
    : display_(display), dir_(e2e::make_private_dir("console-vm")) {
  const std::string device = std::string(display.device) +
                             ",xres=" + std::to_string(display.width) +
                             ",yres=" + std::to_string(display.height);
  // ARM's virt board has no PS/2 keyboard and names its serial line otherwise.
  const bool arm = CONSOLE_VM_ARM != 0;
  std::string append = std::string(arm ? "console=ttyAMA0" : "console=ttyS0") +
                       " quiet loglevel=3 video=" + std::to_string(display.width) + "x" +
                       std::to_string(display.height);
  if (keymap != nullptr) append += std::string(" keymap=") + keymap;
  if (as_user) append += " user";
  if (console != 1) append += " tty=" + std::to_string(console);
  const std::filesystem::path serial = dir_ / "serial", monitor = dir_ / "qmp";
  e2e::SpawnOptions options;
  options.argv = {CONSOLE_VM_QEMU, "-accel", "tcg", "-m", "384", "-nodefaults", "-no-user-config",
                  "-display", "none", "-vga", "none", "-device", device, "-kernel",
                  CONSOLE_VM_KERNEL, "-initrd", CONSOLE_VM_INITRAMFS, "-append", append, "-chardev",
                  "socket,id=serial,path=" + serial.string() + ",server=on,wait=off", "-serial",
                  "chardev:serial", "-qmp", "unix:" + monitor.string() + ",server=on,wait=off",
                  // Paused until the test has both sockets: no line is missed.
                  "-S"};
  if (arm) {
    for (const char* extra : {"-M", "virt", "-cpu", "cortex-a57", "-device", "virtio-keyboard-pci"})
      options.argv.emplace_back(extra);
  }
  options.capture_stderr = true;
  qemu_ = std::make_unique<e2e::ChildProcess>(options);
  const auto deadline = Clock::now() + 10s;
  qmp_fd_ = connect_unix(monitor, deadline);
  serial_fd_ = connect_unix(serial, deadline);
  qmp("");  // the greeting
  qmp(R"({"execute":"qmp_capabilities"})");
  qmp(R"({"execute":"cont"})");
  if (!wait_for_report("started", kBootGuard)) {
    throw std::runtime_error("the VM did not start the program; its serial line:\n" + serial_all_ +
                             "\nqemu: " + qemu_->captured_output());
  }
}

ConsoleVm::~ConsoleVm() {
  if (qmp_fd_ >= 0) {
    try {
      qmp(R"({"execute":"quit"})");
    } catch (const std::exception&) {}
    close(qmp_fd_);
  }
  if (serial_fd_ >= 0) close(serial_fd_);
  qemu_->stop(SIGTERM, 2s);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string ConsoleVm::qmp(const std::string& command) {
  if (!command.empty()) write_all(qmp_fd_, command + "\n");
  const auto deadline = Clock::now() + kHangGuard;
  for (;;) {
    for (auto end = qmp_pending_.find('\n'); end != std::string::npos;
         end = qmp_pending_.find('\n')) {
      std::string line = qmp_pending_.substr(0, end);
      qmp_pending_.erase(0, end + 1);
      if (command.empty() || line.find("\"event\"") == std::string::npos) return line;
    }
    pollfd fd{qmp_fd_, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("QMP did not answer " + command);
    char buffer[4096];
    const ssize_t got = read(qmp_fd_, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("QMP closed its socket on " + command);
    qmp_pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ConsoleVm::read_serial(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd fd{serial_fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(serial_fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  serial_all_.append(buffer, static_cast<std::size_t>(got));
  serial_pending_.append(buffer, static_cast<std::size_t>(got));
  for (auto end = serial_pending_.find('\n'); end != std::string::npos;
       end = serial_pending_.find('\n')) {
    std::string line = serial_pending_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    serial_pending_.erase(0, end + 1);
  }
  return true;
}

void ConsoleVm::command(std::string_view line) { write_all(serial_fd_, std::string(line) + "\n"); }

std::optional<std::string> ConsoleVm::wait_for_report(std::string_view prefix,
                                                      std::chrono::milliseconds guard) {
  const std::string wanted = "vm: " + std::string(prefix);
  const auto deadline = Clock::now() + guard;
  for (;;) {
    while (next_line_ < lines_.size()) {
      const std::string& line = lines_[next_line_++];
      // A report may follow the kernel's or the program's text on the same line.
      if (const auto at = line.find(wanted); at != std::string::npos) {
        std::string rest = line.substr(at + wanted.size());
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        return rest;
      }
    }
    if (Clock::now() >= deadline) return std::nullopt;
    read_serial(deadline);
  }
}

std::optional<int> ConsoleVm::wait_for_exit(std::chrono::milliseconds guard) {
  const std::optional<std::string> status = wait_for_report("exit", guard);
  if (!status) return std::nullopt;
  return std::stoi(*status);
}

std::string ConsoleVm::serial_text() const { return serial_all_; }

void ConsoleVm::type(std::string_view text) {
  for (const char c : text) {
    const auto [code, shift] = qcode_of(c);
    qmp(send_key_command(key_list(shift ? "shift-" + code : code)));
  }
}

void ConsoleVm::key(std::string_view keys) { qmp(send_key_command(key_list(keys))); }

void ConsoleVm::keys_at_once(const std::vector<std::string>& keys) {
  // Written in one go, answered afterwards: qemu queues them in order.
  std::string commands;
  for (const std::string& k : keys) commands += send_key_command(key_list(k)) + "\n";
  write_all(qmp_fd_, commands);
  for (std::size_t i = 0; i < keys.size(); ++i) qmp("");
}

std::optional<Screen> ConsoleVm::capture() {
  const std::filesystem::path file = dir_ / "screen.ppm";
  const std::string answer =
      qmp(json{{"execute", "screendump"}, {"arguments", {{"filename", file.string()}}}}.dump());
  if (answer.find("\"return\"") == std::string::npos) return std::nullopt;
  return read_ppm(file);
}

testing::AssertionResult ConsoleVm::wait_until_shown(const expected::Picture& want,
                                                     std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  std::string difference = "the screen could not be read";
  for (;;) {
    if (const std::optional<Screen> shown = capture()) {
      difference = screen_difference(want, *shown, display_);
      if (difference.empty()) return testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(50ms);
  }
  return testing::AssertionFailure()
         << "the screen never showed the expected picture; last look: " << difference
         << "\nthe serial line:\n"
         << serial_all_;
}

testing::AssertionResult ConsoleVm::wait_until_not_shown(const expected::Picture& picture,
                                                         std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  for (;;) {
    if (const std::optional<Screen> shown = capture();
        shown && !screen_difference(picture, *shown, display_).empty()) {
      return testing::AssertionSuccess();
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(50ms);
  }
  return testing::AssertionFailure() << "the screen still shows the picture";
}

std::optional<double> ConsoleVm::cpu_percent(std::chrono::milliseconds span) {
  const auto sample = [&]() -> std::optional<std::array<double, 3>> {
    command("cpu");
    const std::optional<std::string> report = wait_for_report("cpu");
    if (!report) return std::nullopt;
    std::istringstream in(*report);
    std::array<double, 3> values{};
    if (!(in >> values[0] >> values[1] >> values[2])) return std::nullopt;
    return values;
  };
  const auto before = sample();
  std::this_thread::sleep_for(span);
  const auto after = sample();
  if (!before || !after || (*after)[2] <= (*before)[2]) return std::nullopt;
  // Clock ticks are hundredths of a second; the uptime is in seconds.
  const double ticks = ((*after)[0] + (*after)[1]) - ((*before)[0] + (*before)[1]);
  return ticks / ((*after)[2] - (*before)[2]);
}

}  // namespace console_vm
