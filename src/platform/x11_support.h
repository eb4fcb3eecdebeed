#pragma once
// Small helpers shared by the X11 layers: thread set-up, trapped errors, properties.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace lq::platform {

// Makes Xlib safe for threads. Call before any other Xlib call of the process (the layers
// call it too, which is harmless).
void InitX11Threads();

// While a trap is alive, X errors on its connection are counted instead of ending the
// program (a window of another program can vanish between two calls). The trap puts its
// handler back in place when another library has replaced the process's X error handler.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  // Waits for the server to handle every request so far; true when one of them failed.
  bool Failed();
  // Drops the connection's count; call before the connection is closed.
  static void Forget(Display* display);

 private:
  Display* display_;
  unsigned long start_ = 0;
};

// The whole value of a window's property when it has the given type (AnyPropertyType for
// any); nullopt when it is missing or the window is gone. `actual_type` receives its type.
std::optional<std::string> ReadProperty(Display* display, Window window, Atom property, Atom type,
                                        Atom* actual_type = nullptr, bool remove = false);

// Reads events until one fits `wanted` or the deadline passes; every other event goes to
// `other` (when given). Returns whether the wanted event came.
bool WaitForEvent(Display* display, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& wanted, XEvent* found,
                  const std::function<void(XEvent&)>& other = {});

// Sends a client message about `window` to the window manager, to the root as EWMH asks (a
// request the manager redirects to itself); the data words not given stay 0.
void SendToManager(Display* display, Window window, Atom type, std::initializer_list<long> data);

// The server grab around a request or two, let go however the code inside ends (a throw
// included): a grab left behind would freeze every other program of the desktop.
class ServerGrab {
 public:
  explicit ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }
  ~ServerGrab() {
    XUngrabServer(display_);
    XSync(display_, False);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  Display* display_;
};

// Latin-1 bytes (the ICCCM's STRING) as UTF-8.
std::string Latin1ToUtf8(const std::string& bytes);

}  // namespace lq::platform
