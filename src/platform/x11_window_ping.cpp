/*
 * Tracks _NET_WM_PING round trips. Pingable interns the two atoms on first use and checks a
 * window's WM_PROTOCOLS, Send posts a ping, Take keeps answers seen on the root, and Answered
 * consumes one. Send and Take rely on Pingable having run first: until then protocols_ is None,
 * and Take drops everything.
 */
#include "platform/x11_window_ping.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>

#include "platform/x11_support.h"

namespace lq::platform {

namespace {
constexpr std::size_t kAnswersKept = 64;
}  // namespace

bool WindowPings::Pingable(Display* display, Window window) {
  if (protocols_ == None) {
    protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display, "_NET_WM_PING", False);
  }
  const auto value = ReadProperty(display, window, protocols_, XA_ATOM);
  if (!value) return false;
  // ReadProperty returns 32-bit items as longs, so a value holding 2 atoms is 2 * sizeof(long)
  // bytes.
  std::vector<unsigned long> atoms(value->size() / sizeof(long));
  if (!atoms.empty()) std::memcpy(atoms.data(), value->data(), atoms.size() * sizeof(long));
  return std::find(atoms.begin(), atoms.end(), ping_) != atoms.end();
}

bool WindowPings::Send(Display* display, Window window, unsigned long time) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols_;
  event.xclient.format = 32;
  // The words follow the EWMH layout: the ping atom, then the time, then the window. The answer
  // echoes them, and Take reads them back from the same words.
  event.xclient.data.l[0] = static_cast<long>(ping_);
  event.xclient.data.l[1] = static_cast<long>(time);
  event.xclient.data.l[2] = static_cast<long>(window);
  X11ErrorTrap trap(display);
  XSendEvent(display, window, False, NoEventMask, &event);
  return !trap.Failed();
}

void WindowPings::Take(const XEvent& event) {
  if (event.type != ClientMessage || protocols_ == None || event.xclient.message_type != protocols_ ||
      event.xclient.format != 32 || static_cast<Atom>(event.xclient.data.l[0]) != ping_)
    return;
  // At most 64 answers are kept, and the oldest is dropped first, so answers nobody asks about
  // cannot grow the list without bound.
  if (answers_.size() >= kAnswersKept) answers_.erase(answers_.begin());
  answers_.emplace_back(static_cast<Window>(event.xclient.data.l[2]),
                        static_cast<unsigned long>(event.xclient.data.l[1]));
}

bool WindowPings::Answered(Window window, unsigned long time) {
  const auto it = std::find(answers_.begin(), answers_.end(), std::make_pair(window, time));
  if (it == answers_.end()) return false;
  // The answer is erased on a match, so it satisfies only one call.
  answers_.erase(it);
  return true;
}

}  // namespace lq::platform
