/*
 * Runs the user on a thread of its own: the constructor starts Run and waits up to 60 s for it to
 * report started. Run opens its own X connection and selects substructure events on the root. It
 * then loops until the destructor sets quit_: it drains pending events, types a line for an armed
 * activation request naming a watched window or for TypeNow, and waits briefly for more input.
 */
#include "e2e/user_at_work.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>

#include "e2e/eventually.h"

namespace lq::e2e {

namespace {

using namespace std::chrono_literals;

// Whether the server's input focus is `window` or a window inside it.
bool HoldsFocus(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  const Window root = DefaultRootWindow(display);
  // Walks up from the focus window through its parents, stopping at no focus, PointerRoot, the
  // root, or after 64 levels.
  for (int depth = 0; focus != 0 && focus != PointerRoot && focus != root && depth < 64; ++depth) {
    if (focus == window) return true;
    Window root_of = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A failed query, for example for a window already gone, counts as the focus not held.
    if (XQueryTree(display, focus, &root_of, &parent, &children, &count) == 0) return false;
    if (children) XFree(children);
    focus = parent;
  }
  return false;
}

void Key(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
}

// A click at 20,20 inside `window`, then, once it holds the focus, "abc" and Return.
bool TypeALine(Display* display, Window window) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 20, 20, &x, &y, &child);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  // Flushes the click to the server before the focus is polled, so the poll waits on a click
  // already sent.
  XSync(display, False);
  if (!Eventually(60s, [&] { return HoldsFocus(display, window); })) return false;
  for (KeySym symbol : {XK_a, XK_b, XK_c, XK_Return}) Key(display, symbol);
  XSync(display, False);
  return true;
}

}  // namespace

UserAtWork::UserAtWork(const std::string& display, unsigned long window, std::vector<unsigned long> watched)
    : window_(window), watched_(std::move(watched)) {
  thread_ = std::thread([this, display] { Run(display); });
  Eventually(60s, [this] { return started_.load(); });
}

UserAtWork::~UserAtWork() {
  quit_ = true;
  if (thread_.joinable()) thread_.join();
}

void UserAtWork::Run(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) {
    // started_ is set even on failure, so the constructor returns at once with Ok() false instead
    // of waiting out its 60 s.
    started_ = true;
    return;
  }
  const Window root = DefaultRootWindow(display);
  const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // The requests to the window manager are sent to the root for those watching its children.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  ok_ = true;
  started_ = true;
  const auto type = [&] {
    if (TypeALine(display, window_))
      ++typed_;
    else
      ++failed_;
  };
  while (!quit_) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const bool watched =
          event.type == ClientMessage && event.xclient.message_type == activate &&
          std::find(watched_.begin(), watched_.end(), event.xclient.window) != watched_.end();
      // exchange(false) disarms as it fires, so one Arm() types at most one line.
      if (watched && armed_.exchange(false)) type();
    }
    if (now_.exchange(false)) type();
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    ::poll(&readable, 1, 20);
  }
  XCloseDisplay(display);
}

}  // namespace lq::e2e
