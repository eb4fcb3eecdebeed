#pragma once
// The window managers' ping (_NET_WM_PING, EWMH): a client message to a window whose program
// takes it (WM_PROTOCOLS names it), which the program's event loop sends back to the root
// window once it has handled everything before it. Not thread-safe: its owner's lock guards it.
#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace lq::platform {

class WindowPings {
 public:
  // Whether the window's program takes pings.
  bool Pingable(Display* display, Window window);
  // Sends `window` a ping stamped `time` (a server time no other ping of ours has); the
  // answer comes to the root window, which the connection must watch (SubstructureNotifyMask).
  bool Send(Display* display, Window window, unsigned long time);
  // Keeps `event` when it is an answer to a ping.
  void Take(const XEvent& event);
  // Whether the answer to the ping of `window` stamped `time` has come (it is then forgotten).
  bool Answered(Window window, unsigned long time);

 private:
  Atom protocols_ = None;
  Atom ping_ = None;
  std::vector<std::pair<Window, unsigned long>> answers_;
};

}  // namespace lq::platform
