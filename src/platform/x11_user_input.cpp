/*
 * Runs a reader thread on its own X connection that takes XInput 2 raw events from every master
 * device and tells the program's own XTEST input from the user's. The caller's connection appends
 * zero-length marks to a hidden window. Their PropertyNotify events reach the reader in the
 * server's order among the raw events, so the open-mark depth and the catch-up count, shared under
 * mutex_, line up with the input. The destructor stops the reader through stop_ and the wake pipe
 * before it closes the connection.
 */
#include "platform/x11_user_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "core/jobs/thread_start.h"
#include "platform/x11_connection_loss.h"
#include "platform/x11_support.h"

namespace lq::platform {

namespace {
// An XTEST device's name, as the server makes one for each master device ("Virtual core XTEST
// keyboard", "Virtual core XTEST pointer").
bool IsXTestName(const char* name) { return name != nullptr && std::strstr(name, "XTEST") != nullptr; }
}  // namespace

std::unique_ptr<X11UserInput> X11UserInput::Start(const std::string& display_name) {
  InitX11Threads();
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) return nullptr;
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  int major = 2;
  // Asks for XInput 2.2, and the server answers with the version it speaks; anything below 2.2,
  // which the raw touch events need, is refused.
  int minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
    XCloseDisplay(display);
    return nullptr;
  }
  WatchXConnection(display);
  std::unique_ptr<X11UserInput> input(new X11UserInput(display, opcode));
  // Without its reader (no thread to be had) the desktop falls back to the server's idle time.
  try {
    input->reader_ = StartThread([raw = input.get()] { raw->Read(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return input;
}

X11UserInput::X11UserInput(Display* display, int opcode) : display_(display), opcode_(opcode) {
  const Window root = DefaultRootWindow(display_);
  // The window is 1x1, off screen and never mapped; it only carries the marks.
  mark_window_ = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display_, mark_window_, PropertyChangeMask);
  own_begin_ = XInternAtom(display_, "_LQ_OWN_INPUT_BEGIN", False);
  own_end_ = XInternAtom(display_, "_LQ_OWN_INPUT_END", False);
  catch_up_ = XInternAtom(display_, "_LQ_INPUT_CATCH_UP", False);
  // Raw events come from every device whoever has the focus or a grab; the master devices' ones
  // name the device that made them (sourceid).
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (int type : {XI_RawKeyPress, XI_RawButtonPress, XI_RawMotion, XI_RawTouchBegin}) XISetMask(bits, type);
  XIEventMask raw{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  unsigned char hierarchy_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(hierarchy_bits, XI_HierarchyChanged);
  // Hierarchy changes of every device are watched, so the XTEST set is read again when devices
  // come or go.
  XIEventMask hierarchy{XIAllDevices, static_cast<int>(sizeof hierarchy_bits), hierarchy_bits};
  XIEventMask masks[] = {raw, hierarchy};
  XISelectEvents(display_, root, masks, 2);
  ReadDevices();
  // XSync makes the window and the selections take effect before the reader starts and before any
  // mark is sent.
  XSync(display_, False);
  // If pipe2 fails, both ends stay -1 and the reader polls every 100 ms instead of waiting on the
  // pipe.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

X11UserInput::~X11UserInput() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (wake_[1] >= 0) {
    // The byte only wakes the reader's poll; the reader sees stop_ on its next turn.
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
  }
  if (reader_.joinable()) reader_.join();
  // The pipe is closed only after the join, so the reader never polls a closed descriptor.
  for (int fd : wake_)
    if (fd >= 0) close(fd);
  XDestroyWindow(display_, mark_window_);
  XSync(display_, False);
  // The count entry is removed before the close, so a later connection at the same address does
  // not inherit it.
  X11ErrorTrap::Forget(display_);
  XCloseDisplay(display_);
}

void X11UserInput::ReadDevices() {
  X11ErrorTrap trap(display_);
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  std::set<int> xtest;
  for (int i = 0; devices != nullptr && i < count; ++i)
    if (IsXTestName(devices[i].name)) xtest.insert(devices[i].deviceid);
  if (devices) XIFreeDeviceInfo(devices);
  trap.Failed();
  // The lock is held only for the swap, so the device query never blocks LastUserInput or CatchUp.
  std::lock_guard lock(mutex_);
  xtest_devices_ = std::move(xtest);
}

void X11UserInput::MarkOwn(Display* display, bool own) {
  // A zero-length append leaves the value empty but still makes the server send PropertyNotify,
  // and the reader takes that event as the mark.
  XChangeProperty(display, mark_window_, own ? own_begin_ : own_end_, XA_INTEGER, 8, PropModeAppend, nullptr,
                  0);
}

bool X11UserInput::CatchUp(Display* display, std::chrono::milliseconds timeout) {
  std::uint64_t asked = 0;
  {
    std::lock_guard lock(mutex_);
    // Marks are read back in the order they were asked for, so once the seen count reaches this
    // number, this mark and every earlier one have been read.
    asked = ++catch_ups_asked_;
  }
  XChangeProperty(display, mark_window_, catch_up_, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  // XFlush sends the request now; without it, the mark could sit in the caller's buffer until the
  // timeout.
  XFlush(display);
  std::unique_lock lock(mutex_);
  // Returns false on timeout, and also when the reader has been told to stop.
  return caught_up_.wait_for(lock, timeout, [&] { return catch_ups_seen_ >= asked || stop_; }) && !stop_;
}

std::chrono::steady_clock::time_point X11UserInput::LastUserInput() const {
  std::lock_guard lock(mutex_);
  return last_user_;
}

std::uint64_t X11UserInput::UserKeys() const {
  std::lock_guard lock(mutex_);
  return user_keys_;
}

void X11UserInput::Take(Display* display, void* data) {
  XEvent& event = *static_cast<XEvent*>(data);
  if (event.type == PropertyNotify && event.xproperty.window == mark_window_) {
    std::lock_guard lock(mutex_);
    if (event.xproperty.atom == own_begin_) ++own_depth_;
    // An end mark with no open begin is ignored, so the depth never goes below zero.
    if (event.xproperty.atom == own_end_ && own_depth_ > 0) --own_depth_;
    if (event.xproperty.atom == catch_up_) {
      ++catch_ups_seen_;
      caught_up_.notify_all();
    }
    return;
  }
  XGenericEventCookie& cookie = event.xcookie;
  // XGetEventData fetches the cookie's payload; events of other extensions are turned away first.
  if (cookie.type != GenericEvent || cookie.extension != opcode_ || !XGetEventData(display, &cookie)) return;
  if (cookie.evtype == XI_HierarchyChanged) {
    XFreeEventData(display, &cookie);
    ReadDevices();
    return;
  }
  const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
  const int type = cookie.evtype;
  // The type and source are copied out before XFreeEventData releases the payload.
  const int source = raw->sourceid;
  XFreeEventData(display, &cookie);
  std::lock_guard lock(mutex_);
  // The program's own keys are XTEST events between its marks; everything else is the user's.
  if (own_depth_ > 0 && xtest_devices_.count(source) != 0) return;
  last_user_ = std::chrono::steady_clock::now();
  // Motion, buttons and touches only move the time, while key presses also raise the key count.
  if (type == XI_RawKeyPress) ++user_keys_;
}

void X11UserInput::Read() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    // Events Xlib has already read from the socket are drained first, because poll on the socket
    // would not report them.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      Take(display_, &event);
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // With a pipe, the wait lasts until X input or the wake byte arrives; without one, the 100 ms
    // timeout lets stop_ be noticed.
    poll(fds, wake_[0] >= 0 ? 2 : 1, wake_[0] >= 0 ? -1 : 100);
  }
}

}  // namespace lq::platform
