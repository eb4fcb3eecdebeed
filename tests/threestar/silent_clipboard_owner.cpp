/*
 * Opens an X display, creates a 1×1 window off screen and makes it owner of the CLIPBOARD
 * selection. It never handles the window's events. Owns checks that the window still owns the
 * selection, and the destructor frees the window and the connection.
 */
#include "silent_clipboard_owner.h"

#include <X11/Xlib.h>

SilentClipboardOwner::SilentClipboardOwner(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  // If the display cannot be opened, the object stays inert and Owns returns false.
  if (d == nullptr) return;
  display_ = d;
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), window_, CurrentTime);
  XSync(d, False);
}

SilentClipboardOwner::~SilentClipboardOwner() {
  if (display_ == nullptr) return;
  auto* d = static_cast<Display*>(display_);
  XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

bool SilentClipboardOwner::Owns() const {
  if (display_ == nullptr) return false;
  auto* d = static_cast<Display*>(display_);
  return XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) == window_;
}
