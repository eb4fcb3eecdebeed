#include "platform/x11_startup_notice.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/x11_support.h"

namespace lq::platform {

namespace {

std::atomic<unsigned> g_launches{0};

// The server's time now: the time of a change to a property of `window`.
Time ServerTime(Display* display, Window window, Atom probe, std::chrono::steady_clock::time_point deadline) {
  XChangeProperty(display, window, probe, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XFlush(display);
  XEvent changed;
  const auto is_probe = [&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == probe;
  };
  return WaitForEvent(display, deadline, is_probe, &changed) ? changed.xproperty.time : CurrentTime;
}

// Sends `message` (with its closing NUL) to the root window in pieces of 20 bytes, the first
// as _NET_STARTUP_INFO_BEGIN and the rest as _NET_STARTUP_INFO, from `window`.
void Broadcast(Display* display, Window window, const std::string& message) {
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  const std::size_t size = message.size() + 1;
  for (std::size_t at = 0; at < size; at += 20) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = at == 0 ? begin : more;
    event.xclient.format = 8;
    const std::size_t piece = std::min<std::size_t>(20, size - at);
    std::memcpy(event.xclient.data.b, message.c_str() + at, piece);
    XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
  }
}

}  // namespace

std::string AnnounceStartup(const char* display_name, const std::string& name,
                            std::chrono::milliseconds limit) {
  InitX11Threads();
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) return {};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string id;
  {
    X11ErrorTrap trap(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0,
                                        CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
    const Atom probe = XInternAtom(display, "_LQ_TIME_PROBE", False);
    const Time now = ServerTime(display, window, probe, deadline);
    if (now != CurrentTime) {
      id = name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++g_launches) + "_TIME" +
           std::to_string(now);
      Broadcast(display, window,
                "new: ID=" + id + " NAME=" + name + " SCREEN=" + std::to_string(DefaultScreen(display)) +
                    " TIMESTAMP=" + std::to_string(now));
      // The manager reads its messages in order: once it has answered a request sent after
      // the announcement (the frame extents of a window of ours), it has read the announcement.
      const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
      const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
      SendToManager(display, window, request, {});
      XFlush(display);
      XEvent answered;
      WaitForEvent(
          display, deadline,
          [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == extents;
          },
          &answered);
    }
    XDestroyWindow(display, window);
    if (trap.Failed()) id.clear();
  }
  X11ErrorTrap::Forget(display);
  XCloseDisplay(display);
  return id;
}

void EndStartup(const char* display_name, const std::string& id) {
  if (id.empty()) return;
  InitX11Threads();
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) return;
  {
    X11ErrorTrap trap(display);
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0,
                                        CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    Broadcast(display, window, "remove: ID=" + id);
    XDestroyWindow(display, window);
    trap.Failed();
  }
  X11ErrorTrap::Forget(display);
  XCloseDisplay(display);
}

}  // namespace lq::platform
