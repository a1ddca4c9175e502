// The console host. The main thread owns the display, the keyboards and the console's
// modes, and runs one poll loop over the DRM device (its flips done), the keyboards, an
// eventfd the program thread writes to ("show now", "end") and a signalfd (the console
// switched away and back, SIGTERM, SIGINT, SIGHUP). It paints about every 16 ms while
// new pixels are being published, at once after the program has answered a key, and
// sleeps in its poll while the picture is still.
#include "console/console_screen.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/evdev_keyboards.hpp"
#include "console/keyboard_settings.hpp"
#include "console/kms_display.hpp"
#include "native/desktop_window.hpp"
#include "native/poll_wake_host.hpp"
#include "native/process_end.hpp"
#include "xkb/xkb_keyboard.hpp"

namespace screen {

namespace {

// The text console the program was started at, taken from the console's own drawing
// and keyboard: the kernel draws no text over the picture and hands it no keys, and it
// asks before switching to another console. Every mode is given back on restore().
class VirtualTerminal {
 public:
  static std::unique_ptr<VirtualTerminal> open(std::string& why_not) {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      int mode = 0;
      if (ioctl(fd, KDGETMODE, &mode) == 0) {
        const int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (own >= 0) return std::unique_ptr<VirtualTerminal>(new VirtualTerminal(own, mode));
      }
    }
    why_not = "not started at a text console";
    return nullptr;
  }
  ~VirtualTerminal() { close(fd_); }
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  // The console's locks as its keyboard has them, for the keyboard to start as it was
  // and for its lights to be given back.
  XkbKeyboard::Lights locks() const {
    char flags = 0;
    if (ioctl(fd_, KDGKBLED, &flags) != 0) return {};
    return {(flags & K_NUMLOCK) != 0, (flags & K_CAPSLOCK) != 0, (flags & K_SCROLLLOCK) != 0};
  }

  // Graphics, no keys for the tty, and switches asked by signal: SIGUSR1 before leaving,
  // SIGUSR2 on return. False where the console refuses (it is not the caller's).
  bool take() {
    if (ioctl(fd_, KDGKBMODE, &keyboard_mode_) != 0) return false;
    if (ioctl(fd_, VT_GETMODE, &switch_mode_) != 0) return false;
    keep_after_the_end();
    vt_mode process{};
    process.mode = VT_PROCESS;
    process.relsig = SIGUSR1;
    process.acqsig = SIGUSR2;
    if (ioctl(fd_, VT_SETMODE, &process) != 0) return false;
    taken_ = true;
    ioctl(fd_, KDSKBMODE, K_OFF);
    ioctl(fd_, KDSETMODE, KD_GRAPHICS);
    return true;
  }
  void restore() {
    if (!taken_) return;
    taken_ = false;
    give_back(fd_, text_mode_, keyboard_mode_, switch_mode_);
  }

  // Whether this console is the one on the screen.
  bool shown() const {
    struct stat tty = {};
    vt_stat state{};
    if (fstat(fd_, &tty) != 0 || ioctl(fd_, VT_GETSTATE, &state) != 0) return true;
    return minor(tty.st_rdev) == state.v_active;
  }

  void allow_leaving() { ioctl(fd_, VT_RELDISP, 1); }
  void came_back() { ioctl(fd_, VT_RELDISP, VT_ACKACQ); }
  void switch_to(int console) { ioctl(fd_, VT_ACTIVATE, console); }

 private:
  VirtualTerminal(int fd, int mode) : fd_(fd), text_mode_(mode) {}

  static void give_back(int fd, int text_mode, int keyboard_mode, const vt_mode& switch_mode) {
    ioctl(fd, KDSETMODE, text_mode);
    ioctl(fd, KDSKBMODE, keyboard_mode);
    ioctl(fd, VT_SETMODE, &switch_mode);
  }

  // A process of its own that gives the console its modes back once this one has ended,
  // however it ended (a crash, SIGKILL): a console left in graphics mode with its
  // keyboard off would take no key. It waits on a pipe whose other end only this process
  // holds, with nothing else of it open: the display and the keyboards go with this
  // process. After an orderly end it sets the same modes again, which changes nothing.
  void keep_after_the_end() const {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t keeper = fork();
    if (keeper == 0) {
      const int tty = fcntl(fd_, F_DUPFD, 100), end = fcntl(ends[0], F_DUPFD, 101);
      if (tty < 0 || end < 0 || dup2(tty, 3) < 0 || dup2(end, 4) < 0) _exit(1);
      close_range(5, ~0U, 0);
      // Signals meant for the program (a whole session's hangup, say) leave it waiting.
      for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) std::signal(signal, SIG_IGN);
      char byte = 0;
      while (read(4, &byte, 1) < 0 && errno == EINTR) {}
      give_back(3, text_mode_, keyboard_mode_, switch_mode_);
      _exit(0);
    }
    close(ends[0]);
    // The write end stays open, unread, until this process is gone.
    if (keeper < 0) close(ends[1]);
  }

  int fd_;
  int text_mode_;  // KD_TEXT, as a console at its prompt has it
  int keyboard_mode_ = K_UNICODE;
  vt_mode switch_mode_{};
  bool taken_ = false;
};

// The console's layout (console-setup's file); xkbcommon's default where it has none
// or where its names do not compile.
void load_keymap(XkbKeyboard& keyboard, bool num_lock) {
  KeymapNames names;
  if (std::ifstream file(kKeyboardSettingsPath); file) {
    std::stringstream text;
    text << file.rdbuf();
    names = parse_keyboard_settings(text.str());
  }
  if (!keyboard.set_keymap(names, num_lock)) keyboard.set_keymap(KeymapNames{}, num_lock);
}

// The signals the main thread takes through its signalfd; blocked in every thread.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

class ConsoleScreen final : public RefreshedWindow {
 public:
  ConsoleScreen(std::string_view name, std::unique_ptr<VirtualTerminal> terminal,
                std::unique_ptr<KmsDisplay> display, int wake_fd, int signal_fd,
                HostedScreen& screen, PollWakeHost& host)
      : name_(name),
        terminal_(std::move(terminal)),
        display_(std::move(display)),
        wake_fd_(wake_fd),
        signal_fd_(signal_fd),
        screen_(screen),
        host_(host),
        console_locks_(terminal_->locks()),
        // The device file goes when the display does (unplugged, its driver unbound),
        // which its fd alone does not say while nothing is painted.
        device_watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    load_keymap(xkb_, console_locks_.num);
    if (device_watch_ >= 0) inotify_add_watch(device_watch_, "/dev/dri", IN_DELETE);
  }
  ~ConsoleScreen() override {
    if (device_watch_ >= 0) close(device_watch_);
  }
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  [[noreturn]] void run() { run_refresh_loop(*this); }

  bool take_refresh_request() override { return std::exchange(show_now_, false); }

  // Nothing is painted while another console has the display, nor while a flip is under
  // way: its end is an event, and the looks go on from there.
  bool refresh() override {
    if (!active_ || display_->flip_pending() || !gate_.due(screen_.pixels())) return false;
    if (!display_->paint(screen_.pixels(), screen_.palette())) screen_lost();
    return true;
  }

  bool wait_for_events(int timeout_ms) override {
    std::vector<pollfd> fds = {{display_->fd(), POLLIN, 0},
                               {wake_fd_, POLLIN, 0},
                               {signal_fd_, POLLIN, 0},
                               {device_watch_, POLLIN, 0}};
    keyboards_.add_poll_fds(fds);
    if (poll(fds.data(), fds.size(), timeout_ms) < 0) {
      if (errno == EINTR) return false;
      screen_lost();
    }
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) screen_lost();
    if ((fds[0].revents & POLLIN) != 0 && !display_->handle_events()) screen_lost();
    if ((fds[2].revents & POLLIN) != 0) take_signals();
    if ((fds[3].revents & POLLIN) != 0) device_removed();
    keyboards_.fds_ready(fds.data() + 4,
                         [this](std::uint16_t code, int value) { key(code, value); });
    if ((fds[1].revents & POLLIN) != 0) {
      std::uint64_t wakes = 0;
      if (read(wake_fd_, &wakes, sizeof wakes) < 0 && errno != EAGAIN) screen_lost();
      if (const int code = host_.exit_code(); code != PollWakeHost::kRunning) end(code);
      if (host_.take_show_request()) show_now_ = true;
    }
    return true;
  }

  // The display and the console as they were, before anything else can stop the process.
  // Started on a console that is not the one shown (openvt without switching), it waits
  // until the user switches to it, touching neither the display nor the keyboards.
  bool take() {
    if (!terminal_->take()) return false;
    display_->retake();
    if (terminal_->shown()) {
      show_lights();
    } else {
      active_ = false;
      display_->release();
      keyboards_.release();
    }
    return true;
  }

 private:
  void key(std::uint16_t code, int value) {
    if (!active_) return;
    if (value == 1) {
      if (const std::optional<int> console = xkb_.switches_to_console(code)) {
        terminal_->switch_to(*console);
        return;
      }
    }
    for (const Key k : xkb_.evdev_key(code, value)) screen_.push_key(k);
    if (xkb_.lights() != lights_) show_lights();
  }

  // The keyboards' lights as the program's locks are: the console's own keyboard no
  // longer sees the keys that would light them.
  void show_lights() {
    lights_ = xkb_.lights();
    keyboards_.set_lights(lights_.num, lights_.caps, lights_.scroll);
  }
  // The lights as the console had them, for the console that takes the keyboards next.
  void give_back_lights() {
    keyboards_.set_lights(console_locks_.num, console_locks_.caps, console_locks_.scroll);
  }

  void device_removed() {
    std::array<char, 4096> events{};
    while (read(device_watch_, events.data(), events.size()) > 0) {}
    struct stat device = {};
    if (stat(display_->path().c_str(), &device) != 0 && errno == ENOENT) screen_lost();
  }

  void take_signals() {
    signalfd_siginfo info{};
    while (read(signal_fd_, &info, sizeof info) == sizeof info) {
      switch (info.ssi_signo) {
        case SIGUSR1: leave(); break;
        case SIGUSR2: come_back(); break;
        default: end_by_signal(static_cast<int>(info.ssi_signo));
      }
    }
  }

  // Another console asks for the screen: the display and the keyboards go to it.
  void leave() {
    if (!active_) return;
    active_ = false;
    display_->release();
    give_back_lights();
    keyboards_.release();
    xkb_.all_released();
    terminal_->allow_leaving();
  }

  // Back on this console: the picture again, at once, still or not.
  void come_back() {
    terminal_->came_back();
    if (active_) return;
    active_ = true;
    keyboards_.acquire();
    show_lights();
    if (!display_->acquire()) screen_lost();
    gate_.force();
    show_now_ = true;
  }

  void give_back() {
    if (active_) {
      display_->restore();
      give_back_lights();
    }
    terminal_->restore();
  }

  [[noreturn]] void end(int exit_code) {
    give_back();
    end_process_now(exit_code);
  }

  // Killed from elsewhere: the console back as it was, then the signal's own end.
  [[noreturn]] void end_by_signal(int signal) {
    give_back();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    end_process_now(128 + signal);
  }

  [[noreturn]] void screen_lost() {
    give_back();
    std::fprintf(stderr, "%.*s: the screen was lost\n", static_cast<int>(name_.size()),
                 name_.data());
    end_process_now(1);
  }

  std::string_view name_;
  std::unique_ptr<VirtualTerminal> terminal_;
  std::unique_ptr<KmsDisplay> display_;
  const int wake_fd_;
  const int signal_fd_;
  HostedScreen& screen_;
  PollWakeHost& host_;
  EvdevKeyboards keyboards_;
  XkbKeyboard xkb_;
  RepaintGate gate_;
  const XkbKeyboard::Lights console_locks_;
  XkbKeyboard::Lights lights_;
  int device_watch_;
  bool active_ = true;
  bool show_now_ = true;
};

}  // namespace

std::optional<int> run_on_console(std::string_view name, const Program& program,
                                  std::string& why_not) {
  // The console first: nothing of the display is touched where the program was not
  // started at one (over ssh, from a desktop's launcher, by a test with its output taken).
  std::unique_ptr<VirtualTerminal> terminal = VirtualTerminal::open(why_not);
  if (!terminal) return std::nullopt;
  std::unique_ptr<KmsDisplay> display = KmsDisplay::open(why_not);
  if (!display) return std::nullopt;

  // Blocked before the program thread starts, so that it inherits the mask and the
  // signals come only through the signalfd.
  const sigset_t signals = handled_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signal_fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signal_fd < 0 || wake_fd < 0) return report_open_failure(name, "no signalfd or eventfd");

  PollWakeHost host(wake_fd);
  // Live until the process ends: the program thread holds them.
  auto screen = std::make_unique<HostedScreen>(host);
  auto console = std::make_unique<ConsoleScreen>(name, std::move(terminal), std::move(display),
                                                 wake_fd, signal_fd, *screen, host);
  if (!console->take()) return report_open_failure(name, "the text console cannot be taken");
  screen->start_program_thread(program);
  console->run();
}

}  // namespace screen
