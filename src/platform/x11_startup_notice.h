#pragma once
// An X11 startup notification (the freedesktop.org startup-notification protocol: the
// _NET_STARTUP_INFO messages a launcher sends on the root window), stamped with the X server's
// current time. A Wayland compositor that also manages X (GNOME's mutter) keeps such a launch
// as a startup sequence, and lets a native Wayland window that names its id in an
// xdg-activation request come to the front, as long as the user has not acted since its time:
// how the program's own Wayland windows are given back the keyboard after a send, when no
// input event of theirs is recent enough to ask for it. Xlib's header stays out of this one.
#include <chrono>
#include <string>

namespace lq::platform {

// Announces a launch of `name` on `display_name` (nullptr: $DISPLAY) and waits, at most
// `limit`, until the window manager has read the announcement. Its id (the activation token
// for the Wayland side); "" when the display cannot be opened or the server gives no time.
std::string AnnounceStartup(const char* display_name, const std::string& name,
                            std::chrono::milliseconds limit);

// Says the launch `id` has ended (a "remove:" message), so that no desktop keeps showing it as
// under way (a busy pointer, a launch entry) once its window has come or did not.
void EndStartup(const char* display_name, const std::string& id);

}  // namespace lq::platform
