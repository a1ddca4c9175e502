/*
 * Boots qemu with the program in its initramfs and drives it over two Unix sockets: one for QMP,
 * which takes keys and screendumps, and one for the serial line, which carries commands in and
 * report lines out. The constructor starts qemu paused, connects both sockets, opens the QMP
 * dialogue and only then lets the VM run. Every QMP request passes through one dialogue that pairs
 * commands with answers by order, so each answer has to be read before the next command's is
 * looked for. Serial bytes are cut into lines that a single cursor walks forward, so reports must
 * be awaited in the order they come. The waits poll under a guard and give up early once qemu has
 * gone.
 */
#include "console_vm.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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

using nlohmann::json;

// How long one read of a socket waits for more before its wait looks at the guard again.
constexpr std::chrono::milliseconds kReadSlice = 100ms;
// The pause between two screendumps: each one writes the whole mode out as a file.
constexpr std::chrono::milliseconds kScreenLookPause = 50ms;

// Tries again every 20 ms for up to 10 s, since qemu creates its socket files some time after it
// is spawned and an early connect is refused or finds no file. The caller owns the descriptor
// returned and closes it. Throws when the time runs out or qemu exits first.
int connect_unix(const std::filesystem::path& path, const e2e::Hopeless& qemu_gone) {
  int connected = -1;
  const testing::AssertionResult answered = e2e::wait_until(
      "qemu's socket " + path.string() + " to take a connection",
      [&] {
        // A new socket for each try: POSIX leaves a socket's state unspecified after a failed
        // connect.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          connected = fd;
          return true;
        }
        close(fd);
        return false;
      },
      10s, 20ms, qemu_gone);
  if (!answered) throw std::runtime_error(answered.message());
  return connected;
}

// Appends what `fd` brings within `timeout` to `to` (nothing where nothing came): the one
// read of qemu's sockets, whose waits are wait_until's. False once qemu has closed it.
bool read_some(int fd, std::string& to, std::chrono::milliseconds timeout) {
  pollfd ready{fd, POLLIN, 0};
  const int polled = poll(&ready, 1, static_cast<int>(timeout.count()));
  // A timeout (0) or a wait cut short by a signal is not a closed socket: the result is true with
  // nothing appended, and the caller's loop comes round again.
  if (polled <= 0) return polled == 0 || errno == EINTR;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  to.append(buffer, static_cast<std::size_t>(got));
  // A read of 0 bytes after poll reported the socket ready means the other end has closed it.
  return got > 0;
}

// A stream socket may take only part of the text, so the rest is sent in further rounds: of 10
// bytes with 6 taken, the last 4 go next.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote <= 0) throw std::runtime_error("qemu's socket closed");
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// QMP's name of the key that types `c` on a US keyboard, and whether Shift goes with it.
std::pair<std::string, bool> qcode_of(char c) {
  // The cast to unsigned char is needed because the cctype functions are undefined for negative
  // values, which a plain char may hold.
  if (std::isdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
    return {std::string(1, c), false};
  if (std::isupper(static_cast<unsigned char>(c)))
    return {std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))), true};
  // The punctuation here is named by the key's position on a US keyboard; '&' is Shift with 7. Any
  // other character throws, so a test cannot type something that silently never arrives.
  switch (c) {
    case '.': return {"dot", false};
    case ',': return {"comma", false};
    case ' ': return {"spc", false};
    case '&': return {"7", true};
    case '-': return {"minus", false};
    default: throw std::invalid_argument(std::string("no key types ") + c);
  }
}

}  // namespace

std::string qmp_keys(std::string_view keysym) {
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"Return", "ret"},
      {"BackSpace", "backspace"},
      {"space", "spc"},
      {"Escape", "esc"},
      {"Up", "up"},
      {"Down", "down"},
      {"Left", "left"},
      {"Right", "right"},
      {"Tab", "tab"},
      {"Num_Lock", "num_lock"},
      {"KP_Decimal", "kp_decimal"},
      {"KP_Separator", "kp_decimal"},
      {"period", "dot"},
      {"comma", "comma"},
      {"minus", "minus"}};
  std::string keys;
  for (;;) {
    // The search starts at 1, so a name is never empty and a lone "+" counts as a key, not as a
    // separator. For "ctrl+Q" the first round appends "ctrl-", the second finds no "+" and appends
    // "shift-q", which gives "ctrl-shift-q".
    const auto plus = keysym.find('+', 1);
    const std::string_view name = keysym.substr(0, plus);
    if (plus == std::string_view::npos) {
      if (const auto* named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                           [&](const auto& n) { return n.first == name; });
          named != std::end(kNamed)) {
        return keys + std::string(named->second);
      }
      // Function keys differ only in case: "F2" becomes "f2". A lone "F" is too short for this and
      // falls through to the letters as "shift-f".
      if (name.size() >= 2 && name.front() == 'F' &&
          std::isdigit(static_cast<unsigned char>(name[1]))) {
        return keys + "f" + std::string(name.substr(1));
      }
      if (name.size() != 1) throw std::invalid_argument("no QMP key for " + std::string(name));
      const auto [code, shift] = qcode_of(name.front());
      if (shift) keys += "shift-";
      keys += code;
      return keys;
    }
    keys += std::string(name) + "-";  // ctrl, alt, shift: QMP's names too
    keysym.remove_prefix(plus + 1);
  }
}

namespace {

// Splits joined names into the list send-key takes: "ctrl-alt-f2" becomes three qcode entries,
// pressed together. The names themselves must hold no "-", which is why the minus key goes by the
// name "minus".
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

// The command comes without its newline; whoever writes it to the socket adds that.
std::string send_key_command(const json& keys) {
  // Held 20 ms: well under the keyboard's repeat delay, long enough for any guest.
  return json{{"execute", "send-key"}, {"arguments", {{"keys", keys}, {"hold-time", 20}}}}.dump();
}

// Reads a binary PPM with 8 bits a channel, the only form accepted. A bad header or too few pixel
// bytes gives no picture, not a partial one.
std::optional<Screen> read_ppm(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  if (!(file >> magic >> width >> height >> max) || magic != "P6" || max != 255)
    return std::nullopt;
  // Exactly one whitespace byte parts the header from the pixels. Skipping whitespace in general
  // would also swallow leading pixel bytes that happen to have such a value.
  file.get();
  // The cast comes first so that the whole product is computed in size_t; a 1920 x 1080 mode takes
  // 6,220,800 bytes.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  if (!file.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())))
    return std::nullopt;
  Screen screen{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    // Packs three bytes into 0x00RRGGBB: 0x12, 0x34, 0x56 become 0x00123456.
    screen.pixels[i] =
        (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return screen;
}

}  // namespace

std::string screen_difference(const expected::Picture& want, const Screen& shown,
                              const VmDisplay& display) {
  // The size is checked before any pixel, as the picture's place is only meaningful on the mode it
  // was given for.
  if (shown.width != display.width || shown.height != display.height) {
    return "the display is " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
           ", not " + std::to_string(display.width) + " x " + std::to_string(display.height);
  }
  // The picture's size in device pixels. At scale 2 a 640 x 480 picture covers 1280 x 960, so with
  // left 320 and top 60 it spans x 320 to 1599 and y 60 to 1019.
  const int w = screen::kWidth * display.scale, h = screen::kHeight * display.scale;
  Screen area{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const bool inside =
          x >= display.left && x < display.left + w && y >= display.top && y < display.top + h;
      if (inside) {
        // Shifts the picture to an origin of its own: the display's pixel (left, top) becomes
        // index 0 of the area, which is then compared at the display's scale.
        area.pixels[static_cast<std::size_t>(y - display.top) * w + (x - display.left)] =
            shown.at(x, y);
      } else if (shown.at(x, y) != 0) {
        return "the display is not black around the picture: (" + std::to_string(x) + ", " +
               std::to_string(y) + ") is " + std::to_string(shown.at(x, y));
      }
    }
  }
  return e2e::window_difference(want, area, display.scale);
}

ConsoleVm::ConsoleVm(const VmDisplay& display, const char* keymap, bool as_user, int console)
    : display_(display), dir_(e2e::make_private_dir("console-vm")) {
  const std::string device = std::string(display.device) +
                             ",xres=" + std::to_string(display.width) +
                             ",yres=" + std::to_string(display.height);
  // ARM's virt board has no PS/2 keyboard and names its serial line otherwise.
  const bool arm = CONSOLE_VM_ARM != 0;
  // The kernel's command line. The words for keymap, user and console are added only where they
  // differ from the default.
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
  qmp_fd_ = connect_unix(monitor, e2e::while_running(*qemu_, "qemu"));
  serial_fd_ = connect_unix(serial, e2e::while_running(*qemu_, "qemu"));
  // QMP's order is fixed: the server sends its greeting unasked, and it accepts no other command
  // until qmp_capabilities has been answered. The cont comes last, as it releases the CPUs that -S
  // holds.
  qmp("");  // the greeting
  qmp(R"({"execute":"qmp_capabilities"})");
  qmp(R"({"execute":"cont"})");
  if (const testing::AssertionResult started = wait_for_report("started", nullptr, kBootGuard);
      !started) {
    throw std::runtime_error("the VM did not start the program: " + std::string(started.message()) +
                             "\nqemu: " + qemu_->captured_output());
  }
}

ConsoleVm::~ConsoleVm() {
  if (qmp_fd_ >= 0) {
    // When qemu has already gone, the command throws. That is caught here because an exception
    // leaving a destructor would end the whole test binary.
    try {
      qmp(R"({"execute":"quit"})");
    } catch (const std::exception&) {}
    close(qmp_fd_);
  }
  if (serial_fd_ >= 0) close(serial_fd_);
  qemu_->stop(SIGTERM, 2s);
  // The directory goes last, after qemu, whose sockets and screendumps live in it. The error code
  // overload keeps a failed removal from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

e2e::Hopeless ConsoleVm::while_the_vm_runs() {
  // Gives the reason a wait is hopeless, or nothing while there is still hope. The function holds
  // `this`, so it must not outlive the VM object.
  return [this, qemu_gone = e2e::while_running(*qemu_, "qemu")]() -> std::optional<std::string> {
    if (std::optional<std::string> gone = qemu_gone()) return gone;
    if (serial_closed_) return "qemu closed the serial line";
    return std::nullopt;
  };
}

// Sends `command` and returns the next line that is not an event; an empty command sends nothing
// and takes the next line whatever it is. An error answer is returned like any other, so a caller
// that cares has to look at the text.
std::string ConsoleVm::qmp(const std::string& command) {
  if (!command.empty()) write_all(qmp_fd_, command + "\n");
  std::optional<std::string> answer;
  const auto answered = [&] {
    // One read may bring several lines or half of one. Lines after the answer, and any unfinished
    // tail, stay in qmp_pending_ for the next call.
    for (auto end = qmp_pending_.find('\n'); end != std::string::npos;
         end = qmp_pending_.find('\n')) {
      std::string line = qmp_pending_.substr(0, end);
      qmp_pending_.erase(0, end + 1);
      if (command.empty() || line.find("\"event\"") == std::string::npos) {
        answer = std::move(line);
        return true;
      }
    }
    return false;
  };
  const testing::AssertionResult came = e2e::wait_until(
      "QMP's answer to " + (command.empty() ? std::string("its greeting") : command),
      [&] {
        // Looks at what is already buffered before reading: an answer that came with an earlier
        // read would otherwise cost a wait for bytes that may not come. The pause between rounds
        // is 0 ms because the read itself waits for up to a slice.
        if (answered()) return true;
        if (!read_some(qmp_fd_, qmp_pending_, kReadSlice))
          throw std::runtime_error("QMP closed its socket on " + command);
        return answered();
      },
      kStepGuard, 0ms, e2e::while_running(*qemu_, "qemu"));
  if (!came) throw std::runtime_error(came.message());
  return *answer;
}

void ConsoleVm::read_serial(std::chrono::milliseconds timeout) {
  std::string got;
  serial_closed_ = !read_some(serial_fd_, got, timeout);
  // The raw text is kept whole for failure messages, while the pending copy is cut into lines. A
  // report split over two reads, "vm: ex" and then "it 0" with its line end, is thus seen only
  // once complete, as "vm: exit 0".
  serial_all_ += got;
  serial_pending_ += got;
  for (auto end = serial_pending_.find('\n'); end != std::string::npos;
       end = serial_pending_.find('\n')) {
    std::string line = serial_pending_.substr(0, end);
    // The terminal sends a carriage return before each newline; left on, it would end up in a
    // report's rest and spoil comparisons such as the exit status.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    serial_pending_.erase(0, end + 1);
  }
}

void ConsoleVm::command(std::string_view line) { write_all(serial_fd_, std::string(line) + "\n"); }

testing::AssertionResult ConsoleVm::wait_for_report(std::string_view prefix, std::string* rest,
                                                    std::chrono::milliseconds guard) {
  const std::string wanted = "vm: " + std::string(prefix);
  const auto reported = [&] {
    // The cursor moves past every line looked at, matching or not, so each line is seen once.
    // Waiting for "text written" while an unread "exit 0" stands before it would use up the exit
    // report, and a later wait for "exit" would not find it.
    while (next_line_ < lines_.size()) {
      const std::string& line = lines_[next_line_++];
      // A report may follow the kernel's or the program's text on the same line.
      if (const auto at = line.find(wanted); at != std::string::npos) {
        std::string after = line.substr(at + wanted.size());
        // Drops the one space between prefix and value: "vm: exit 0" awaited as "exit" leaves "0".
        if (!after.empty() && after.front() == ' ') after.erase(0, 1);
        if (rest != nullptr) *rest = std::move(after);
        return true;
      }
    }
    return false;
  };
  testing::AssertionResult came = e2e::wait_until(
      "the VM's line \"" + wanted + "\"",
      [&] {
        if (reported()) return true;
        read_serial(kReadSlice);
        return reported();
      },
      guard, 0ms, while_the_vm_runs());
  if (came) return came;
  return came << "; the serial line:\n" << serial_all_;
}

testing::AssertionResult ConsoleVm::wait_for_exit_code(int expected) {
  std::string status;
  if (testing::AssertionResult exited = wait_for_report("exit", &status); !exited) return exited;
  // Compared as text, so the report's rest must be exactly the number: a program ended by SIGTERM
  // is expected as 128 + 15, "143".
  if (status == std::to_string(expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the program exited with " << status << ", not " << expected << "; the serial line:\n"
         << serial_all_;
}

std::string ConsoleVm::serial_text() const { return serial_all_; }

void ConsoleVm::type(std::string_view text) {
  for (const char c : text) {
    const auto [code, shift] = qcode_of(c);
    // Each character is a command of its own, and its answer is awaited before the next is sent,
    // which keeps the typed order.
    qmp(send_key_command(key_list(shift ? "shift-" + code : code)));
  }
}

void ConsoleVm::key(std::string_view keys) { qmp(send_key_command(key_list(keys))); }

void ConsoleVm::keys_at_once(const std::vector<std::string>& keys) {
  // Written in one go, answered afterwards: qemu queues them in order.
  std::string commands;
  for (const std::string& k : keys) commands += send_key_command(key_list(k)) + "\n";
  write_all(qmp_fd_, commands);
  // Collects the answers left over from the batch; unread, the first of them would be taken for
  // the answer to the next command.
  for (std::size_t i = 0; i < keys.size(); ++i) qmp("");
}

std::optional<Screen> ConsoleVm::capture() {
  const std::filesystem::path file = dir_ / "screen.ppm";
  const std::string answer =
      qmp(json{{"execute", "screendump"}, {"arguments", {{"filename", file.string()}}}}.dump());
  // Each look writes to the same file name, so after a failed screendump the file may still hold
  // the look before. It is read only when QMP answered with a return.
  if (answer.find("\"return\"") == std::string::npos) return std::nullopt;
  return read_ppm(file);
}

std::string ConsoleVm::difference_from(const expected::Picture& want) {
  const std::optional<Screen> shown = capture();
  // An unreadable screen yields a text too, never the empty string, so it cannot count as a match.
  return shown ? screen_difference(want, *shown, display_) : "the screen could not be read";
}

testing::AssertionResult ConsoleVm::wait_until_shown(const expected::Picture& want,
                                                     std::chrono::milliseconds guard) {
  std::string difference;
  testing::AssertionResult shown = e2e::wait_until(
      "the screen to show the expected picture",
      [&] { return (difference = difference_from(want)).empty(); }, guard, kScreenLookPause,
      while_the_vm_runs());
  if (shown) return shown;
  return shown << "; last look: " << difference << "\nthe serial line:\n" << serial_all_;
}

testing::AssertionResult ConsoleVm::wait_until_not_shown(const expected::Picture& picture,
                                                         std::chrono::milliseconds guard) {
  return e2e::wait_until(
      "the screen to show something else than the picture",
      [&] {
        // Calls capture itself and not difference_from, whose text for an unreadable screen would
        // pass for a changed picture. A display of another size does count as changed.
        const std::optional<Screen> shown = capture();
        return shown && !screen_difference(picture, *shown, display_).empty();
      },
      guard, kScreenLookPause, while_the_vm_runs());
}

// Takes two samples `span` apart, each asked of the VM's init as three numbers: two tick counts,
// which are added up, and the uptime. Gives nothing when a sample is missing or malformed.
std::optional<double> ConsoleVm::cpu_percent(std::chrono::milliseconds span) {
  const auto sample = [&]() -> std::optional<std::array<double, 3>> {
    command("cpu");
    std::string report;
    if (!wait_for_report("cpu", &report)) return std::nullopt;
    std::istringstream in(report);
    std::array<double, 3> values{};
    if (!(in >> values[0] >> values[1] >> values[2])) return std::nullopt;
    return values;
  };
  const auto before = sample();
  std::this_thread::sleep_for(span);
  const auto after = sample();
  // The uptime must have advanced, or the division below would be by zero or give a negative
  // share.
  if (!before || !after || (*after)[2] <= (*before)[2]) return std::nullopt;
  // Clock ticks are hundredths of a second; the uptime is in seconds.
  const double ticks = ((*after)[0] + (*after)[1]) - ((*before)[0] + (*before)[1]);
  // Ticks per second are already a percentage, as a hundred ticks make a second: 15 ticks over 3 s
  // of uptime are 5 percent. Dividing by the VM's own elapsed time, not by `span`, counts the time
  // that really passed between the samples.
  return ticks / ((*after)[2] - (*before)[2]);
}

}  // namespace console_vm
