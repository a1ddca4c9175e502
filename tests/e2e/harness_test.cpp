// The harness itself: reading a window back must be exact, and a wrong picture must
// be reported, or every end-to-end test would pass on a window showing anything.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>
//
#include <X11/Xutil.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/palette.hpp"
#include "expected_screen.hpp"
#include "program_session.hpp"
#include "screen.hpp"
#include "x_display.hpp"
#include "xvfb.hpp"

namespace e2e {
namespace {

using screen::kHeight;
using screen::kWidth;

// A 640 x 480 window of the harness's own, painted with all 16 palette colours.
class PaintedWindow : public testing::Test {
 protected:
  void SetUp() override {
    Display* d = x_.get();
    window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kWidth, kHeight, 0, 0, 0);
    XStoreName(d, window_, "Untitled");
    XMapWindow(d, window_);
    XSync(d, False);
    ASSERT_EQ(x_.wait_for_window("Untitled", getpid()), window_);

    // Bands 40 columns wide through the palette, every eighth row shifted by one index,
    // so that a swapped channel or a row/column mix-up shows.
    std::vector<std::uint32_t> data(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto index = static_cast<screen::PaletteIndex>((x / 40 + y / 8) % 16);
        painted_.set(x, y, index);
        data[static_cast<std::size_t>(y * kWidth + x)] = screen::kDefaultPalette[index];
      }
    }
    XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(data.data()), kWidth, kHeight, 32, 0);
    ASSERT_NE(image, nullptr);
    XPutImage(d, window_, DefaultGC(d, DefaultScreen(d)), image, 0, 0, 0, 0, kWidth, kHeight);
    image->data = nullptr;  // owned by `data`
    XDestroyImage(image);
    XSync(d, False);
  }

  Xvfb xvfb_;
  XConnection x_{xvfb_.display()};
  ::Window window_ = 0;
  expected::Picture painted_;
};

TEST_F(PaintedWindow, CaptureReadsEveryPaletteColourExactly) {
  const std::optional<RgbImage> shown = x_.capture(window_);
  ASSERT_TRUE(shown);
  EXPECT_EQ(window_difference(painted_, *shown), "");
}

TEST_F(PaintedWindow, DifferenceNamesTheWrongPixels) {
  expected::Picture wrong = painted_;
  wrong.set(5, 7, static_cast<screen::PaletteIndex>((painted_.at(5, 7) + 1) % 16));
  wrong.fill(600, 470, 601, 470, 15);
  const std::optional<RgbImage> shown = x_.capture(window_);
  ASSERT_TRUE(shown);
  const std::string difference = window_difference(wrong, *shown);
  EXPECT_NE(difference.find("3 pixels differ, within columns 5..601, rows 7..470"),
            std::string::npos)
      << difference;
  EXPECT_NE(difference.find("(5, 7): want index 1 (0000AA), window shows 000000 (index 0)"),
            std::string::npos)
      << difference;
}

TEST_F(PaintedWindow, ClosingIsAskedWithTheWindowManagersMessage) {
  XSelectInput(x_.get(), window_, NoEventMask);
  Atom delete_window = XInternAtom(x_.get(), "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x_.get(), window_, &delete_window, 1);
  ASSERT_TRUE(x_.supports_delete_window(window_));

  x_.send_delete_window(window_);
  // Sent with no event mask, the message goes to the window's creator, here the harness.
  XEvent event{};
  ASSERT_TRUE(wait_until(
      "the ClientMessage",
      [&] { return XCheckTypedWindowEvent(x_.get(), window_, ClientMessage, &event) != 0; }, 5s,
      5ms));
  EXPECT_EQ(event.xclient.message_type, XInternAtom(x_.get(), "WM_PROTOCOLS", False));
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[0]), delete_window);
}

// A compositor's output with the picture at (left, top), each pixel `scale` device
// pixels each way, on a grey desktop.
RgbImage output_showing(const expected::Picture& picture, int width, int height, int left, int top,
                        int scale) {
  RgbImage output{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0x404040)};
  for (int y = 0; y < kHeight * scale; ++y) {
    for (int x = 0; x < kWidth * scale; ++x) {
      output.pixels[static_cast<std::size_t>((top + y) * width + left + x)] =
          screen::kDefaultPalette[picture.at(x / scale, y / scale)];
    }
  }
  return output;
}

// The window is found where it is on the output, whatever its scale, and not found where
// one pixel of it differs, even far from the row the candidates are found by.
TEST(FindPicture, FindsTheWindowOnTheOutputAndNothingElse) {
  const expected::Picture prompt = expected::count_prompt("12");
  struct Case {
    int width, height, left, top, scale;
  };
  for (const Case c : {Case{1024, 768, 37, 50, 1}, Case{1400, 1000, 3, 5, 2}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    RgbImage output = output_showing(prompt, c.width, c.height, c.left, c.top, c.scale);
    const std::optional<Rect> found = find_picture(output, prompt, c.scale);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->x, c.left);
    EXPECT_EQ(found->y, c.top);
    EXPECT_EQ(found->width, kWidth * c.scale);
    EXPECT_EQ(found->height, kHeight * c.scale);

    EXPECT_FALSE(find_picture(output, expected::count_prompt("13"), c.scale));
    output.pixels[static_cast<std::size_t>((c.top + 400 * c.scale) * c.width + c.left + 300)] =
        0xFFFFFF;
    EXPECT_FALSE(find_picture(output, prompt, c.scale));
  }
}

}  // namespace
}  // namespace e2e
