#include "platform/x11_activation.h"

#include <X11/Xlib.h>

#include "platform/x11_support.h"

namespace lq::platform {

bool AskManagerToActivate(void* display_pointer, unsigned long window) {
  auto* display = static_cast<Display*>(display_pointer);
  if (display == nullptr || window == 0) return false;
  X11ErrorTrap trap(display);
  // source indication 2: a pager
  SendToManager(display, window, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), {2, CurrentTime, 0});
  return !trap.Failed();
}

}  // namespace lq::platform
