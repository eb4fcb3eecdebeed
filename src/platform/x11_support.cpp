/*
 * Keeps one process-wide X error handler that counts errors per connection instead of letting them
 * end the program, and builds small helpers on it. A connection enters the count map when the
 * first trap is made on it and stays there until Forget. Errors on any other connection go on to
 * the handler that was installed before. A trap snapshots the count, the caller issues requests,
 * and Failed syncs and compares. WaitForEvent drains Xlib's queue before it sleeps on the socket,
 * and SendToManager builds EWMH client messages for the root window.
 */
#include "platform/x11_support.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <mutex>

namespace lq::platform {

namespace {
// call_once makes XInitThreads run only once, however many layers call InitX11Threads.
std::once_flag g_threads_once;
std::mutex g_errors_mutex;
// Error counts of the connections that belong to the layers; errors on them never end
// the program.
std::map<Display*, unsigned long> g_error_counts;
// The handler that was in place before CountError: errors of other connections go to it.
std::atomic<XErrorHandler> g_previous_handler{nullptr};
std::mutex g_install_mutex;

// Swallows and counts an error when its connection is in the map. Otherwise it hands the error to
// the recorded previous handler, or drops it when none was recorded.
int CountError(Display* display, XErrorEvent* event) {
  {
    std::lock_guard lock(g_errors_mutex);
    auto it = g_error_counts.find(display);
    if (it != g_error_counts.end()) {
      ++it->second;
      return 0;
    }
  }
  const XErrorHandler previous = g_previous_handler.load();
  return previous ? previous(display, event) : 0;
}

// Makes CountError the process's X error handler again when another library (the GL driver
// loaded with the browser engine, a toolkit) has put its own in place since; that one then
// handles the errors of the connections that are not the layers'.
void InstallCountError() {
  std::lock_guard lock(g_install_mutex);
  const XErrorHandler current = XSetErrorHandler(CountError);
  // When CountError is already installed, the recorded previous handler is kept, so CountError
  // never records itself and forwards errors to itself in a loop.
  if (current != CountError) g_previous_handler = current;
}

unsigned long ErrorCount(Display* display) {
  std::lock_guard lock(g_errors_mutex);
  // operator[] inserts a zero count for a connection not seen yet, which is how the first trap on
  // a connection puts it under CountError.
  return g_error_counts[display];
}
}  // namespace

void InitX11Threads() {
  std::call_once(g_threads_once, [] { XInitThreads(); });
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  InstallCountError();
  start_ = ErrorCount(display_);
}

X11ErrorTrap::~X11ErrorTrap() = default;

bool X11ErrorTrap::Failed() {
  InstallCountError();
  // XSync makes the server answer every request sent so far, so their errors have reached
  // CountError before the counts are compared.
  XSync(display_, False);
  return ErrorCount(display_) != start_;
}

void X11ErrorTrap::Forget(Display* display) {
  std::lock_guard lock(g_errors_mutex);
  g_error_counts.erase(display);
}

std::optional<std::string> ReadProperty(Display* display, Window window, Atom property, Atom type,
                                        Atom* actual_type, bool remove) {
  Atom got_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  X11ErrorTrap trap(display);
  // The length limit is counted in 32-bit units and is large enough that the whole value comes
  // back in one call.
  const int status = XGetWindowProperty(display, window, property, 0, 0x7FFFFFF, remove ? True : False, type,
                                        &got_type, &format, &count, &after, &data);
  if (trap.Failed() || status != Success || got_type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  if (actual_type) *actual_type = got_type;
  std::string value;
  if (type != AnyPropertyType && got_type != type) {
    if (data) XFree(data);
    return std::nullopt;
  }
  if (data) {
    // For format 32, Xlib hands back each item as a long, so a property of 3 atoms takes 3 *
    // sizeof(long) bytes, which is 24 on a 64-bit system.
    const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    value.assign(reinterpret_cast<const char*>(data), count * unit);
    XFree(data);
  }
  return value;
}

bool WaitForEvent(Display* display, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool(const XEvent&)>& wanted, XEvent* found,
                  const std::function<void(XEvent&)>& other) {
  for (;;) {
    // Events Xlib has already buffered are handled first, because poll on the socket would not
    // report them.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (wanted(event)) {
        if (found) *found = event;
        return true;
      }
      if (other) other(event);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    // duration_cast rounds down, so one millisecond is added to avoid waking just short of the
    // deadline and looping with a zero wait.
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // The top two bits go to the lead byte and the low six to the continuation byte, so 0xE9
      // becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void SendToManager(Display* display, Window window, Atom type, std::initializer_list<long> data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  int word = 0;
  for (long value : data)
    if (word < 5) event.xclient.data.l[word++] = value;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

}  // namespace lq::platform
