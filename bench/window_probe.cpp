// Measures the program in its window end to end, with real key events on a private X
// server (DISPLAY must name it): start-up to the visible count prompt, key press to
// visible change for a digit at the prompt and for "q" in the cycle, the CPU the
// process spends while it sits at the prompt, and its resident memory while it cycles.
//
//   window_probe PROGRAM [--starts N] [--digits N]
//
// Prints one line per figure with its target, "met" or "MISSED"; exits 2 when it
// cannot measure (no display, no window, a change that never shows).
//
// Keys go in through the X test extension; a change counts as visible once the X
// server hands back the changed pixels of the affected text cell.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kPromptColumns = 20;  // "How Many Colors = ? ": the block stands in column 21
constexpr int kEndPromptRow = 30;
constexpr int kEndPromptColumns = 25;  // "Press any key to continue"
constexpr auto kHangGuard = 10s;       // only against hangs; no figure depends on it

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
  double median = 0, p95 = 0, worst = 0;
  std::size_t count = 0;
};

Figures figures_of(std::vector<double> samples) {
  Figures f;
  if (samples.empty()) return f;
  std::sort(samples.begin(), samples.end());
  f.count = samples.size();
  const std::size_t n = samples.size();
  f.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  f.p95 = samples[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1];
  f.worst = samples.back();
  return f;
}

// ---- The program under test -------------------------------------------------------

class Program {
 public:
  explicit Program(const std::string& path) : started_(Clock::now()) {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      std::perror("window_probe: exec");
      _exit(127);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (pid_ > 0 && !exit_status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }

  // The exit code once the process has ended within `guard`, else nothing.
  std::optional<int> wait_exit(Clock::duration guard) {
    const auto deadline = Clock::now() + guard;
    while (!exit_status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (Clock::now() >= deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return exit_status_;
  }

  // utime + stime in clock ticks, from /proc/<pid>/stat.
  long cpu_ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) {
        stime = std::stol(field);
        break;
      }
    }
    return utime + stime;
  }

  // Run time of all threads in nanoseconds, from /proc/<pid>/task/*/schedstat.
  long long run_time_ns() const {
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task/";
    for (int tid : thread_ids()) {
      std::ifstream in(tasks + std::to_string(tid) + "/schedstat");
      long long ns = 0;
      if (in >> ns) total += ns;
    }
    return total;
  }

  long status_kb(const std::string& key) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return -1;
  }

 private:
  std::vector<int> thread_ids() const {
    std::vector<int> ids;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(pid_) + "/task", error)) {
      ids.push_back(std::stoi(task.path().filename().string()));
    }
    return ids;
  }

  pid_t pid_ = -1;
  Clock::time_point started_;
  std::optional<int> exit_status_;
};

// ---- The X server side --------------------------------------------------------------

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct Region {
  int x, y, width, height;
};

// A text cell's pixels, or a run of cells in one row (1-based rows and columns).
Region cells(int row, int first_column, int columns) {
  return {(first_column - 1) * kCellWidth, (row - 1) * kCellHeight, columns * kCellWidth,
          kCellHeight};
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0 is black
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Pixels&) const = default;
};

class XServer {
 public:
  XServer() {
    XSetErrorHandler(ignore_x_error);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("cannot open the display named by DISPLAY");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      throw std::runtime_error("the X server has no XTEST extension");
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { XCloseDisplay(display_); }

  // The viewable top-level window of process `pid`, once it exists.
  std::optional<Window> window_of(pid_t pid, Clock::time_point deadline) {
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
    for (;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
          XWindowAttributes attrs{};
          if (!XGetWindowAttributes(display_, children[i], &attrs) ||
              attrs.map_state != IsViewable) {
            continue;
          }
          Atom type = None;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                 &format, &items, &after, &data) == Success &&
              data != nullptr) {
            if (type == XA_CARDINAL && items == 1 && *reinterpret_cast<long*>(data) == pid) {
              found = children[i];
            }
            XFree(data);
          }
        }
        if (children != nullptr) XFree(children);
        if (found) return found;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(200us);
    }
  }

  // No window manager runs: give the window the keyboard as one would.
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  std::optional<Pixels> grab(Window window, Region r) {
    XImage* image = XGetImage(display_, window, r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    Pixels p;
    p.width = r.width;
    p.height = r.height;
    p.rgb.resize(static_cast<std::size_t>(r.width * r.height));
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        p.rgb[static_cast<std::size_t>(y * r.width + x)] =
            static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
    return p;
  }

  // One key typed: pressed and released at once.
  void type(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

 private:
  Display* display_ = nullptr;
};

struct Seen {
  Clock::time_point at;
  Pixels pixels;
};

// Polls `r` of `window` until `done` holds for its pixels: when it first held, and them.
std::optional<Seen> poll_until(XServer& x, Window window, Region r,
                               const std::function<bool(const Pixels&)>& done) {
  const auto deadline = Clock::now() + kHangGuard;
  for (;;) {
    std::optional<Pixels> p = x.grab(window, r);
    const auto now = Clock::now();
    if (p && done(*p)) return Seen{now, std::move(*p)};
    if (now >= deadline) return std::nullopt;
  }
}

bool all_lit(const Pixels& p) {
  return std::all_of(p.rgb.begin(), p.rgb.end(), [](std::uint32_t c) { return c != 0; });
}
bool any_lit(const Pixels& p) {
  return std::any_of(p.rgb.begin(), p.rgb.end(), [](std::uint32_t c) { return c != 0; });
}

// The count prompt is visible: its first letter shows and the block cursor after it.
bool prompt_visible(const Pixels& row) {
  Pixels first{kCellWidth, kCellHeight, {}}, block{kCellWidth, kCellHeight, {}};
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      first.rgb.push_back(row.at(x, y));
      block.rgb.push_back(row.at(kPromptColumns * kCellWidth + x, y));
    }
  }
  return any_lit(first) && all_lit(block);
}

struct Fail : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T>
T need(std::optional<T> value, const char* what) {
  if (!value) throw Fail(std::string("gave up waiting: ") + what);
  return *value;
}

// Starts the program and returns once the count prompt is visible.
Window start_to_prompt(XServer& x, Program& program, std::vector<double>* start_ms) {
  const Window window = need(x.window_of(program.pid(), Clock::now() + kHangGuard), "the window");
  x.focus(window);
  const Seen shown = need(poll_until(x, window, cells(1, 1, kPromptColumns + 1), prompt_visible),
                          "the count prompt");
  if (start_ms != nullptr) start_ms->push_back(milliseconds(shown.at - program.started()));
  return window;
}

const Region kEndRow = cells(kEndPromptRow, 1, kEndPromptColumns);

// Frames are running once the bar, no entry of it black, covers the bottom text row.
Pixels wait_for_frames(XServer& x, Window window) {
  return need(poll_until(x, window, kEndRow, all_lit), "the bar").pixels;
}

// In the cycle: "q", then a key at the end prompt. Returns the milliseconds from "q"
// to the end prompt's row changing.
double quit_through_end_prompt(XServer& x, Window window) {
  const Pixels cycling = wait_for_frames(x, window);
  const auto pressed = Clock::now();
  x.type(XK_q);
  const Seen shown = need(
      poll_until(x, window, kEndRow, [&cycling](const Pixels& p) { return !(p == cycling); }),
      "the end prompt");
  x.type(XK_space);
  return milliseconds(shown.at - pressed);
}

bool exited_cleanly(Program& program) {
  const std::optional<int> code = program.wait_exit(kHangGuard);
  if (!code) std::fprintf(stderr, "window_probe: the program did not end\n");
  else if (*code != 0) std::fprintf(stderr, "window_probe: the program ended with %d\n", *code);
  return code == 0;
}

void print(const char* name, const Figures& f, const char* unit, double median_limit,
           double p95_limit) {
  std::printf("%-28s median %8.2f %s   p95 %8.2f %s   worst %8.2f %s   (n=%zu)", name, f.median,
              unit, f.p95, unit, f.worst, unit, f.count);
  const bool ok = f.count > 0 && f.median <= median_limit && (p95_limit <= 0 || f.p95 <= p95_limit);
  if (p95_limit > 0) {
    std::printf("   target median <= %g, p95 <= %g: %s\n", median_limit, p95_limit,
                ok ? "met" : "MISSED");
  } else {
    std::printf("   target median <= %g: %s\n", median_limit, ok ? "met" : "MISSED");
  }
}

int run(const std::string& program_path, int starts, int digits) {
  XServer x;
  std::vector<double> start_ms, quit_ms, digit_ms, rss_kb;
  bool all_exits_clean = true;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> jitter_us(0, 20000);  // spreads presses over refresh phases

  // Start-up, "q" in the cycle and the memory while cycling: a fresh process each time.
  for (int i = 0; i < starts; ++i) {
    Program program(program_path);
    const Window window = start_to_prompt(x, program, &start_ms);
    x.type(XK_7);
    x.type(XK_Return);
    wait_for_frames(x, window);
    if (i < 5) {
      std::this_thread::sleep_for(1s);
      rss_kb.push_back(static_cast<double>(program.status_kb("VmRSS")));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(jitter_us(random)));
    }
    quit_ms.push_back(quit_through_end_prompt(x, window));
    if (!exited_cleanly(program)) all_exits_clean = false;
  }

  // The digit echo at the count prompt, and the CPU spent while nothing changes.
  double prompt_cpu_percent = 0, prompt_run_percent = 0;
  {
    Program program(program_path);
    const Window window = start_to_prompt(x, program, nullptr);
    std::this_thread::sleep_for(500ms);
    const long ticks_before = program.cpu_ticks();
    const long long ns_before = program.run_time_ns();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(3s);
    const long ticks_after = program.cpu_ticks();
    const long long ns_after = program.run_time_ns();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    prompt_cpu_percent = 100.0 * static_cast<double>(ticks_after - ticks_before) /
                         static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    prompt_run_percent = 100.0 * static_cast<double>(ns_after - ns_before) / 1e9 / seconds;

    const Region cursor_cell = cells(1, kPromptColumns + 1, 1);
    const Pixels block = need(x.grab(window, cursor_cell), "the block cursor");
    for (int i = 0; i < digits; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(jitter_us(random)));
      const auto pressed = Clock::now();
      x.type(XK_5);
      const Seen echoed = need(
          poll_until(x, window, cursor_cell, [&block](const Pixels& p) { return !(p == block); }),
          "the digit's echo");
      digit_ms.push_back(milliseconds(echoed.at - pressed));
      x.type(XK_BackSpace);
      need(poll_until(x, window, cursor_cell, [&block](const Pixels& p) { return p == block; }),
           "the block cursor after Backspace");
    }
    x.type(XK_Return);  // count 1: the cycle starts
    quit_through_end_prompt(x, window);
    if (!exited_cleanly(program)) all_exits_clean = false;
  }

  print("start_to_prompt_ms", figures_of(start_ms), "ms", 150, 0);
  print("digit_echo_ms", figures_of(digit_ms), "ms", 5, 10);
  print("quit_to_end_prompt_ms", figures_of(quit_ms), "ms", 5, 10);
  const Figures rss = figures_of(rss_kb);
  std::printf("%-28s median %8.0f kB   worst %8.0f kB   (n=%zu)   target <= 16384 kB: %s\n",
              "cycling_rss_kb", rss.median, rss.worst, rss.count,
              rss.count > 0 && rss.worst <= 16384 ? "met" : "MISSED");
  std::printf("%-28s %8.2f %% of one core (stat ticks)   %.2f %% (schedstat)   over 3 s"
              "   target <= 2 %%: %s\n",
              "prompt_cpu", prompt_cpu_percent, prompt_run_percent,
              prompt_cpu_percent <= 2.0 ? "met" : "MISSED");
  std::printf("%-28s %s   target all 0: %s\n", "exit_codes", all_exits_clean ? "all 0" : "not all 0",
              all_exits_clean ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_probe PROGRAM [--starts N] [--digits N]\n");
    return 2;
  }
  int starts = 20, digits = 100;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--starts") starts = std::atoi(argv[i + 1]);
    else if (option == "--digits") digits = std::atoi(argv[i + 1]);
  }
  try {
    return run(argv[1], starts, digits);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what());
    return 2;
  }
}
