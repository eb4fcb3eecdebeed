#include "platform/x11_activation.h"

#include <X11/Xlib.h>

#include "platform/x11_support.h"

namespace lq::platform {

bool AskManagerToActivate(void* display_pointer, unsigned long window) {
  auto* display = static_cast<Display*>(display_pointer);
  if (display == nullptr || window == 0) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // source indication: a pager
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = 0;
  X11ErrorTrap trap(display);
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  return !trap.Failed();
}

}  // namespace lq::platform
