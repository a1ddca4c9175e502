#include "reference_frame.hpp"

#include <cmath>

#include "frame.hpp"

// ThreadSanitizer's annotations, named only in builds that link it.
extern "C" {
void AnnotateIgnoreReadsBegin(const char* file, int line);
void AnnotateIgnoreReadsEnd(const char* file, int line);
void AnnotateIgnoreWritesBegin(const char* file, int line);
void AnnotateIgnoreWritesEnd(const char* file, int line);
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
}

namespace reference {

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

// Work on memory that no other thread ever reaches, which ThreadSanitizer is told to
// leave alone: it could find nothing there, and a literal frame publishes every one of
// its 256,400 plots as if a window were reading, which under it costs four times the
// drawing itself.
class UnsharedWork {
 public:
  UnsharedWork() {
    if constexpr (kThreadSanitizer) {
      AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
      AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
      AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    }
  }
  ~UnsharedWork() {
    if constexpr (kThreadSanitizer) {
      AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
      AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
      AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
  }
  UnsharedWork(const UnsharedWork&) = delete;
  UnsharedWork& operator=(const UnsharedWork&) = delete;
};

}  // namespace

void draw_stripes_plot_by_plot(screen::Screen& screen, const colour_pattern::ColourTable& table,
                               float colour_count) {
  float cycle_pos = 0.0f;
  for (float y = colour_pattern::kStripeTop; y <= colour_pattern::kStripeBottom; y += 1.0f) {
    for (float x = 0.0f; x <= colour_pattern::kPlotsPerRow - 1; x += 1.0f) {
      cycle_pos += 1.0f;
      if (cycle_pos > colour_count) cycle_pos = 1.0f;
      const float pixel_colour = colour_pattern::entry(table, cycle_pos);
      screen.plot_pixel(x, y, screen::round_half_even(pixel_colour));
    }
  }
}

void draw_palette_bar_box_by_box(screen::Screen& screen, const colour_pattern::ColourTable& table,
                                 float colour_count) {
  float bar_left = 0.0f;
  const float last = colour_count;
  for (float k = 1.0f; k <= last; k += 1.0f) {
    // Box width from the unrounded count, in double.
    const float w = static_cast<float>(std::floor(640.0 / static_cast<double>(colour_count)));
    screen.fill_box(bar_left, colour_pattern::kBarTop, bar_left + w, colour_pattern::kBarBottom,
                    screen::round_half_even(colour_pattern::entry(table, k)));
    bar_left += w;
  }
}

void draw_frame_plot_by_plot(screen::Screen& screen, const colour_pattern::ColourTable& table,
                             float colour_count) {
  draw_stripes_plot_by_plot(screen, table, colour_count);
  draw_palette_bar_box_by_box(screen, table, colour_count);
}

expected::Picture LiteralFrames::draw(const colour_pattern::ColourTable& table, float colour_count,
                                      const expected::Picture& before) {
  const UnsharedWork unshared;
  screen::Screen& screen = headless_.screen();
  const std::span<const screen::PaletteIndex> previous = before.pixels();
  for (int y = 0; y < screen::kHeight; ++y) {
    screen.plot_row(y, 0, previous.subspan(screen::Framebuffer::index(0, y), screen::kWidth));
  }
  draw_frame_plot_by_plot(screen, table, colour_count);
  return expected::Picture::published(headless_.pixels());
}

}  // namespace reference
