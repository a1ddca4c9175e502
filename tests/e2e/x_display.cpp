/*
 * Finds a program's top-level window on an X display, reads its properties and pixels, and sends
 * it keys and close requests over one Xlib connection held for the object's lifetime. Both window
 * waits run the same polling loop and differ in the test a window must pass and in the polling
 * interval. The public captures read the window's attributes first, then share one private
 * overload that checks the area and decodes the image. Key presses carry no window, so focus has
 * to be set before them.
 */
#include "x_display.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <stdexcept>
#include <thread>

#include "unshared_work.hpp"

namespace e2e {
namespace {

// The program's window may vanish between two requests (it exits, or is closing):
// the requests then fail with BadWindow or BadMatch, which the callers see as a
// null result instead of Xlib's default of ending the test process.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Memory that Xlib allocates has to go back through XFree, not delete.
template <class T>
struct XFreeDeleter {
  void operator()(T* p) const {
    if (p != nullptr) XFree(p);
  }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter<T>>;

// XDestroyImage releases the pixel buffer along with the structure; XFree would release the
// structure alone.
struct ImageDeleter {
  void operator()(XImage* image) const {
    if (image != nullptr) XDestroyImage(image);
  }
};

// The 8-bit value of the channel a visual's `mask` selects, whatever its width and
// position: the mask is read once an image, not once a pixel.
class Channel {
 public:
  // A 16-bit visual's red mask 0xF800 gives shift 11 and, from its five set bits, max 31. A zero
  // mask is handled apart because countr_zero would return the full width of the type, and
  // shifting by that is undefined.
  explicit Channel(unsigned long mask)
      : mask_(mask),
        shift_(mask == 0 ? 0 : std::countr_zero(mask)),
        max_(mask == 0 ? 0 : (1UL << std::popcount(mask)) - 1) {}
  std::uint32_t operator()(unsigned long pixel) const {
    if (max_ == 0) return 0;
    const unsigned long value = (pixel & mask_) >> shift_;
    // Scales to 0..255, with max_ / 2 added to round to nearest: for max 31, value 16 gives (4080
    // + 15) / 31 = 132 and 31 gives 255. Eight-bit channels skip the division.
    return static_cast<std::uint32_t>(max_ == 255 ? value : (value * 255 + max_ / 2) / max_);
  }

 private:
  unsigned long mask_;
  int shift_;
  unsigned long max_;
};

std::optional<long> window_pid(Display* display, ::Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Offset 0 and length 1 count 32-bit units, so at most one value is fetched.
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) != Success) {
    return std::nullopt;
  }
  // Owned before the checks below, so that the early return frees it too.
  XPtr<unsigned char> owned(data);
  // The request also succeeds when the property is absent or of another type, so data may be read
  // only after this check.
  if (type != XA_CARDINAL || format != 32 || count != 1) return std::nullopt;
  return *reinterpret_cast<long*>(data);  // format 32 properties come back as longs
}

}  // namespace

XConnection::XConnection(const std::string& display) {
  // The handler is process-wide, not tied to this connection: it covers every Display the process
  // opens.
  XSetErrorHandler(ignore_x_error);
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to X display " + display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (XTestQueryExtension(display_, &event_base, &error_base, &major, &minor) == 0) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    XCloseDisplay(display_);
    throw std::runtime_error("X display " + display + " has no XTEST extension");
  }
}

XConnection::~XConnection() { XCloseDisplay(display_); }

// Each look lists the root's direct children afresh, so windows created meanwhile are seen. The
// result travels through `found`, which stays empty if the wait ends without a match.
template <typename Usable>
std::optional<::Window> XConnection::poll_for_window(const std::string& name, long pid,
                                                     std::chrono::milliseconds hang_guard,
                                                     std::chrono::milliseconds poll,
                                                     Usable usable) {
  std::optional<::Window> found;
  wait_until(
      "a window named \"" + name + '"',
      [&] {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) ==
            0) {
          return false;
        }
        XPtr<::Window> owned(children);
        for (unsigned int i = 0; i < count && !found; ++i) {
          const ::Window window = children[i];
          // A window without a name yields nullopt, which equals no string, so it is skipped as
          // well.
          if (!usable(window) || wm_name(window) != name) continue;
          const std::optional<long> owner = window_pid(display_, window);
          if (!owner || *owner == pid) found = window;
        }
        return found.has_value();
      },
      hang_guard, poll);
  return found;
}

std::optional<::Window> XConnection::wait_for_window(const std::string& name, long pid,
                                                     std::chrono::milliseconds hang_guard) {
  return poll_for_window(name, pid, hang_guard, 20ms, [this](::Window window) {
    const std::optional<XWindowAttributes> attrs = attributes(window);
    return attrs && attrs->map_state == IsViewable;
  });
}

std::optional<::Window> XConnection::wait_for_closable_window(
    const std::string& name, long pid, std::chrono::milliseconds hang_guard) {
  // Polled finely: the window is wanted from its first moment.
  return poll_for_window(name, pid, hang_guard, 1ms,
                         [this](::Window window) { return supports_delete_window(window); });
}

std::optional<XWindowAttributes> XConnection::attributes(::Window window) {
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(display_, window, &attrs) == 0) return std::nullopt;
  return attrs;
}

std::optional<std::string> XConnection::wm_name(::Window window) {
  char* name = nullptr;
  if (XFetchName(display_, window, &name) == 0 || name == nullptr) return std::nullopt;
  XPtr<char> owned(name);
  return std::string(name);
}

std::optional<SizeHints> XConnection::normal_hints(::Window window) {
  // Xlib fills a structure the caller allocates; XPtr frees it on both returns.
  XPtr<XSizeHints> hints(XAllocSizeHints());
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, hints.get(), &supplied) == 0) return std::nullopt;
  SizeHints result;
  // The sizes mean something only where their flag is set, so the flags are handed on with them.
  result.has_min = (hints->flags & PMinSize) != 0;
  result.has_max = (hints->flags & PMaxSize) != 0;
  result.min_width = hints->min_width;
  result.min_height = hints->min_height;
  result.max_width = hints->max_width;
  result.max_height = hints->max_height;
  return result;
}

bool XConnection::supports_delete_window(::Window window) {
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(display_, window, &protocols, &count) == 0) return false;
  XPtr<Atom> owned(protocols);
  const Atom delete_window = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  for (int i = 0; i < count; ++i) {
    if (protocols[i] == delete_window) return true;
  }
  return false;
}

std::optional<RgbImage> XConnection::capture(::Window window) {
  const std::optional<XWindowAttributes> attrs = attributes(window);
  if (!attrs) return std::nullopt;
  return capture(window, *attrs, Rect{0, 0, attrs->width, attrs->height});
}

std::optional<RgbImage> XConnection::capture(::Window window, Rect area) {
  const std::optional<XWindowAttributes> attrs = attributes(window);
  if (!attrs) return std::nullopt;
  return capture(window, *attrs, area);
}

std::optional<RgbImage> XConnection::capture(::Window window, const XWindowAttributes& attrs,
                                             Rect area) {
  // XGetImage on a window that is not viewable fails with BadMatch.
  if (attrs.map_state != IsViewable) return std::nullopt;
  // The image and its decoding are this thread's alone; under ThreadSanitizer, reading a
  // whole window into memory it watches costs more than all the rest of a wait.
  const unshared::UnsharedWork unshared;
  // Touching the edge is allowed: in a window 640 wide, x 630 with width 10 passes and width 11
  // does not.
  if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
      area.x + area.width > attrs.width || area.y + area.height > attrs.height) {
    return std::nullopt;
  }
  const std::unique_ptr<XImage, ImageDeleter> image(
      XGetImage(display_, window, area.x, area.y, static_cast<unsigned>(area.width),
                static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
  // The window can still vanish or shrink after its attributes were read, and XGetImage then
  // returns null.
  if (!image) return std::nullopt;
  // The image's masks come from the window's visual, which need not be the screen's.
  const Channel red(attrs.visual->red_mask), green(attrs.visual->green_mask),
      blue(attrs.visual->blue_mask);
  RgbImage rgb{area.width, area.height, {}};
  rgb.pixels.reserve(static_cast<std::size_t>(rgb.width * rgb.height));
  for (int y = 0; y < rgb.height; ++y) {
    for (int x = 0; x < rgb.width; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      // Packed as 0xRRGGBB, row by row from the top: red 255, green 128, blue 0 become 0xFF8000,
      // and pixel (x, y) lands at index y * width + x.
      rgb.pixels.push_back(red(pixel) << 16 | green(pixel) << 8 | blue(pixel));
    }
  }
  return rgb;
}

void XConnection::focus(::Window window) {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // Waits until the server has handled the request, so that a key pressed next goes to this
  // window.
  XSync(display_, False);
}

void XConnection::press_key(std::string_view keysym) {
  const KeySym symbol = XStringToKeysym(std::string(keysym).c_str());
  // Zero is never a valid keycode, so it stands both for an unknown name and for a symbol missing
  // from the keyboard.
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
  if (code == 0) throw std::invalid_argument("no key for keysym \"" + std::string(keysym) + "\"");
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
}

void XConnection::send_delete_window(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

}  // namespace e2e
