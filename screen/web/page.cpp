// The web page backend. The program runs on the page's own thread, so the page needs
// no threads and no shared memory and runs on any host and from disk. The program is
// unwound (Asyncify) wherever it waits: for a key, and at every poll, where it gives
// the page its turn (page_library.js decides when it goes on). Between its steps the
// page takes keys into the queue and paints the published pixels once an animation
// frame, only when some were published.
#include "web/page.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/palette_convert.hpp"
#include "host.hpp"
#include "web/page_keyboard.hpp"
#include "web/page_text.hpp"

// The page's side, in page_library.js, under the names of page_glue.json. The first
// three unwind the program and return when the page lets it go on.
extern "C" {
void screen_wait_for_key();
void screen_pace();
void screen_end(int exit_code);
void screen_key_queued();
void screen_page_started(void* page, const std::uint32_t* rgba);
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

// The runtime's host. Every wait hands the thread back to the page.
class PageHost final : public HostHooks {
 public:
  PageHost(const HostedScreen& screen, std::function<void()> on_end)
      : screen_(screen), on_end_(std::move(on_end)) {}

  void await_key(const KeyQueue& keys) override {
    while (keys.empty()) screen_wait_for_key();
  }
  // The program polls between the frames it draws: the page's events and paint run
  // here. Not right after it took a key, though: its answer is drawn first, so that
  // the animation frame the program went on in shows it.
  void take_turn() override {
    if (screen_.queued_keys() < queued_after_turn_) {
      queued_after_turn_ = screen_.queued_keys();
      return;
    }
    screen_pace();  // keys come only while the program is unwound
    queued_after_turn_ = screen_.queued_keys();
  }
  // Nothing to wake: the page paints new pixels at the next animation frame anyway,
  // which is the earliest a change can be seen.
  void show_now() override {}

  [[noreturn]] void end_process(int exit_code) override {
    on_end_();
    screen_end(exit_code);  // the program stays unwound for good
    std::abort();
  }

 private:
  const HostedScreen& screen_;
  std::uint32_t queued_after_turn_ = 0;
  std::function<void()> on_end_;
};

// Everything the page's events work with; lives as long as the page.
class Page {
 public:
  void start() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_key_down);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_key_up);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Page::on_blur);
    if (repaint_.due(screen_.pixels())) convert();  // the black screen, before the first pixel
    // Keys typed while the page loaded are replayed from here, into the queue.
    screen_page_started(this, rgba_.data());
  }

  Screen& screen() { return screen_.screen(); }
  [[noreturn]] void program_returned() { host_.end_process(0); }

  // At an animation frame: the pixels to put onto the canvas, or null when none
  // were published since the last.
  const std::uint32_t* frame() {
    if (!repaint_.due(screen_.pixels())) return nullptr;
    convert();
    return rgba_.data();
  }

  // After an animation frame that painted: what the screen says, when that changed
  // since the last time ("g" when a picture is shown, else "t", then its 30 rows), or
  // null.
  const char* said() {
    ScreenText text = reader_.read(screen_.pixels());
    if (said_.has_value() && text == *said_) return nullptr;
    said_ = std::move(text);
    said_text_ = (said_->graphics ? "g" : "t") + said_->rows;
    return said_text_.c_str();
  }

  // What a soft keyboard typed, which came without a key code: a character (ASCII;
  // others mean nothing to the program), or the line break and deletion it sends for
  // Enter and Backspace. Each is read as the hardware key that types it.
  void typed(char32_t c) {
    if (ended_) return;
    PageKeyDown press;
    const char ascii = c < 0x80 ? static_cast<char>(c) : '\0';
    if (c == U'\n') {
      press = {.key = "Enter", .code = "Enter"};
    } else if (c == U'\b') {
      press = {.key = "Backspace", .code = "Backspace"};
    } else if (ascii != '\0') {
      press = {.key = std::string_view(&ascii, 1), .code = {}};
    } else {
      return;
    }
    queue(keyboard_.key_down(press));
  }

 private:
  void convert() { convert_to_xrgb(screen_.pixels(), kCanvasPalette, rgba_.data(), kWidth); }

  void queue(const std::vector<Key>& keys) {
    if (keys.empty()) return;
    for (const Key key : keys) screen_.push_key(key);  // a key typed into a full queue is lost
    screen_key_queued();
  }

  void stop_listening() {
    ended_ = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  }

  // True takes the key from the page (no Tab focus move, no Backspace navigation).
  static EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* user) {
    auto& page = *static_cast<Page*>(user);
    const std::vector<Key> keys = page.keyboard_.key_down({.key = event->key,
                                                           .code = event->code,
                                                           .ctrl = event->ctrlKey != 0,
                                                           .alt = event->altKey != 0,
                                                           .meta = event->metaKey != 0,
                                                           .shift = event->shiftKey != 0});
    if (keys.empty()) return EM_FALSE;
    page.queue(keys);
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

  bool ended_ = false;
  // The host looks at the screen's queue only once the program runs, after both exist.
  PageHost host_{screen_, [this] { stop_listening(); }};
  HostedScreen screen_{host_};
  PageKeyboard keyboard_;
  std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kPixelCount);
  RepaintGate repaint_;
  ScreenTextReader reader_;
  std::optional<ScreenText> said_;
  std::string said_text_;
};

}  // namespace

void run_in_page(const Program& program) {
  // The page outlives main, which returns once the program first waits; the page's
  // callbacks hold it from here on.
  Page& page = *std::make_unique<Page>().release();
  page.start();
  program(page.screen());
  page.program_returned();
}

}  // namespace screen

// Called by page_library.js while the program is unwound.
extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint32_t* screen_frame(void* page) {
  return static_cast<screen::Page*>(page)->frame();
}

EMSCRIPTEN_KEEPALIVE const char* screen_text(void* page) {
  return static_cast<screen::Page*>(page)->said();
}

EMSCRIPTEN_KEEPALIVE void screen_typed(void* page, int code_point) {
  static_cast<screen::Page*>(page)->typed(static_cast<char32_t>(code_point));
}
}
