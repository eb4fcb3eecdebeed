#pragma once
// Asking the window manager to make one of the program's own windows the active one, as a
// pager or task bar does (EWMH _NET_ACTIVE_WINDOW, source indication 2): the request of a
// user who started the program again, which managers obey rather than treating it as a
// window stealing the focus. Xlib's header stays out of this one (its macros clash with Qt).
namespace lq::platform {

// `display` is the program's Xlib Display; `window` the top-level window's id. False when
// the request could not be sent.
bool AskManagerToActivate(void* display, unsigned long window);

}  // namespace lq::platform
