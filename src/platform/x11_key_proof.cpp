#include "platform/x11_key_proof.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>

#include "platform/x11_support.h"
#include "platform/x11_user_input.h"

namespace lq::platform {

namespace {
constexpr int kPollSliceMs = 20;

// A key code of the keyboard that has no symbol in the map in force; 0 when every one has.
int KeyWithoutMeaning(Display* display) {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (symbols == nullptr) return 0;
  int found = 0;
  for (int code = last; code >= first && found == 0; --code) {
    const KeySym* row = symbols + static_cast<std::ptrdiff_t>(code - first) * per_code;
    if (std::all_of(row, row + per_code, [](KeySym s) { return s == NoSymbol; })) found = code;
  }
  XFree(symbols);
  return found;
}
}  // namespace

KeyProof ProveSyntheticKeys(const std::string& display_name, std::chrono::milliseconds limit,
                            std::stop_token stop, X11UserInput* own_input) {
  InitX11Threads();
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return KeyProof::CannotTell;
  KeyProof proof = KeyProof::CannotTell;
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  int major = 2;
  int minor = 0;
  const int code = KeyWithoutMeaning(display);
  if (code != 0 && XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base) &&
      XIQueryVersion(display, &major, &minor) == Success &&
      XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    // Under a grab of the server, between the marks: the key is known as the program's own.
    {
      const ServerGrab grab(display);
      const OwnInputMarks marks(own_input, display);
      XTestFakeKeyEvent(display, static_cast<unsigned>(code), True, CurrentTime);
      XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
    }
    proof = KeyProof::NotArrived;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (proof == KeyProof::NotArrived) {
      while (XPending(display) > 0 && proof == KeyProof::NotArrived) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != opcode || !XGetEventData(display, &cookie))
          continue;
        if (cookie.evtype == XI_RawKeyPress && static_cast<const XIRawEvent*>(cookie.data)->detail == code)
          proof = KeyProof::Arrived;
        XFreeEventData(display, &cookie);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (proof != KeyProof::NotArrived || left.count() <= 0 || stop.stop_requested()) break;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, kPollSliceMs)));
    }
  }
  XCloseDisplay(display);
  return proof;
}

}  // namespace lq::platform
