// The web page backend. The page's main thread owns the canvas and the keyboard
// events; it may never block, so it only pushes keys (lock-free) and reads the
// published pixels once an animation frame, painting only when some were published.
// The program thread blocks freely: its key waits are atomic waits in a worker.
#include "web/page.hpp"

#include <emscripten/html5.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/palette_convert.hpp"
#include "host.hpp"
#include "web/page_keyboard.hpp"

// The page's side, in page_library.js.
extern "C" {
void colour_pattern_put_pixels(const std::uint32_t* rgba);
void colour_pattern_show_ended(int exit_code);
}

namespace screen {

namespace {

// The canvas takes bytes R, G, B, A in memory order: on a little-endian machine that
// is the 32-bit value 0xAABBGGRR, always opaque.
constexpr Palette canvas_palette(const Palette& xrgb) {
  Palette rgba{};
  for (std::size_t i = 0; i < xrgb.size(); ++i) {
    const std::uint32_t red = (xrgb[i] >> 16) & 0xFF, green = (xrgb[i] >> 8) & 0xFF,
                        blue = xrgb[i] & 0xFF;
    rgba[i] = 0xFF000000u | blue << 16 | green << 8 | red;
  }
  return rgba;
}

constexpr Palette kCanvasPalette = canvas_palette(kDefaultPalette);

// The runtime's host, called on the program thread.
class PageHost final : public ScreenHost {
 public:
  // Nothing to wake: the page looks for new pixels at every animation frame anyway,
  // which is the earliest a change can be seen.
  void show_now() override {}

  [[noreturn]] void end_process(int exit_code) override {
    exit_code_.store(exit_code, std::memory_order_relaxed);
    ended_.store(true, std::memory_order_release);
    // The program thread ends here; the page stays as it is, saying so.
    pthread_exit(nullptr);
  }

  // Main thread.
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  int exit_code() const { return exit_code_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> ended_{false};
  std::atomic<int> exit_code_{0};
};

// Everything the page's event loop works with. Owned by the animation-frame loop
// from the start until the program has ended.
class Page {
 public:
  explicit Page(Program program) : program_(std::move(program)) {}

  void start() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_key_down);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_key_up);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_blur);
    if (repaint_.due(screen_.pixels())) paint();  // the black screen, before the first pixel
    // The thread ends in end_process; the main thread may not wait for it.
    screen_.start_program_thread(std::move(program_));
  }

  // One animation frame; false once the program has ended and the page is still.
  bool frame() {
    if (host_.ended()) {
      stop_listening();
      colour_pattern_show_ended(host_.exit_code());
      return false;
    }
    if (repaint_.due(screen_.pixels())) paint();
    return true;
  }

 private:
  void paint() {
    convert_to_xrgb(screen_.pixels(), kCanvasPalette, rgba_.data(), kWidth);
    colour_pattern_put_pixels(rgba_.data());
  }

  void stop_listening() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  }

  // True takes the key from the page (no Tab focus move, no Backspace navigation).
  static EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* user) {
    auto& page = *static_cast<Page*>(user);
    if (page.host_.ended()) return EM_FALSE;
    const std::vector<Key> keys = page.keyboard_.key_down({.key = event->key,
                                                           .code = event->code,
                                                           .ctrl = event->ctrlKey != 0,
                                                           .alt = event->altKey != 0,
                                                           .meta = event->metaKey != 0});
    if (keys.empty()) return EM_FALSE;
    for (const Key key : keys) page.screen_.push_key(key);  // a key typed into a full queue is lost
    return EM_TRUE;
  }

  static EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* event, void* user) {
    static_cast<Page*>(user)->keyboard_.key_up(event->code);
    return EM_FALSE;
  }

  static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<Page*>(user)->keyboard_.focus_lost();
    return EM_FALSE;
  }

  Program program_;
  PageHost host_;
  HostScreen screen_{host_};
  PageKeyboard keyboard_;
  std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kPixelCount);
  RepaintGate repaint_;
};

EM_BOOL on_animation_frame(double, void* user) {
  if (static_cast<Page*>(user)->frame()) return EM_TRUE;
  // The loop owned the page; the program thread is gone and no callback is left.
  std::unique_ptr<Page>(static_cast<Page*>(user)).reset();
  return EM_FALSE;
}

}  // namespace

void run_in_page(Program program) {
  auto page = std::make_unique<Page>(std::move(program));
  page->start();
  emscripten_request_animation_frame_loop(&on_animation_frame, page.release());
}

}  // namespace screen
