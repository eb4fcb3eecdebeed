#pragma once
// Whether keys pressed through XTEST reach the X server's windows at once. A Wayland
// compositor may hold them back until the user allows remote control of the desktop (and then
// replay them into whatever has the focus by then); a send must not press one key then.
#include <chrono>
#include <stop_token>
#include <string>

namespace lq::platform {

class X11UserInput;

enum class KeyProof {
  Arrived,     // the key was seen within the time
  NotArrived,  // it was not
  CannotTell,  // no XInput 2, or no key without a meaning to press
};

// Presses and lets go, through XTEST, a key that no program acts on (a key code the keyboard
// map gives no symbol), and watches the server's raw key events (XInput 2, on the root window:
// no window is focused or shown for it) for it, at most `limit` long or until `stop`. Over a
// connection of its own to `display_name`. With `own_input`, the key is marked as the
// program's own for that reader of the user's input.
KeyProof ProveSyntheticKeys(const std::string& display_name, std::chrono::milliseconds limit,
                            std::stop_token stop = {}, X11UserInput* own_input = nullptr);

}  // namespace lq::platform
