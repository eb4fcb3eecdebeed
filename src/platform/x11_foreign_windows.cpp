#include "platform/x11_foreign_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

#include "core/platform/window_messages.h"
#include "core/text/gbk.h"
#include "platform/x11_support.h"

namespace lq::platform {

std::unique_ptr<X11ForeignWindows> X11ForeignWindows::Open(const char* display_name) {
  InitX11Threads();
  Display* display = XOpenDisplay(display_name);
  if (!display) return nullptr;
  return std::unique_ptr<X11ForeignWindows>(new X11ForeignWindows(display));
}

X11ForeignWindows::X11ForeignWindows(Display* display)
    : display_(display), root_(DefaultRootWindow(display)) {
  X11ErrorTrap trap(display_);
  reply_window_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  message_atom_ = XInternAtom(display_, kX11MessageAtom, False);
  reply_atom_ = XInternAtom(display_, kX11ReplyAtom, False);
  protocol_atom_ = XInternAtom(display_, kX11MessageProtocolAtom, False);
  document_title_atom_ = XInternAtom(display_, kX11DocumentTitleAtom, False);
  net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
  utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
  wm_state_ = XInternAtom(display_, "WM_STATE", False);
  trap.Failed();
}

X11ForeignWindows::~X11ForeignWindows() {
  std::lock_guard lock(mutex_);
  XDestroyWindow(display_, reply_window_);
  XSync(display_, False);
  X11ErrorTrap::Forget(display_);
  XCloseDisplay(display_);
}

bool X11ForeignWindows::ChildrenLocked(Window window, std::vector<Window>* children, Window* parent) {
  Window root = 0;
  Window parent_window = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  X11ErrorTrap trap(display_);
  const Status status = XQueryTree(display_, window, &root, &parent_window, &list, &count);
  const bool ok = !trap.Failed() && status != 0;
  if (ok && children) children->assign(list, list + count);  // bottom first
  if (ok && parent) *parent = parent_window;
  if (list) XFree(list);
  return ok;
}

// Under a window manager the desktop's children are frames; the program's own window is the
// one below that carries WM_STATE. Without a manager the child is the program's window.
Window X11ForeignWindows::ClientWindowLocked(Window frame) {
  if (ReadProperty(display_, frame, wm_state_, AnyPropertyType)) return frame;
  std::vector<Window> level{frame};
  for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window window : level) {
      std::vector<Window> children;
      if (!ChildrenLocked(window, &children, nullptr)) continue;
      for (Window child : children) {
        if (ReadProperty(display_, child, wm_state_, AnyPropertyType)) return child;
        next.push_back(child);
      }
    }
    level.swap(next);
  }
  return frame;
}

std::vector<WindowHandle> X11ForeignWindows::TopLevelLocked() {
  std::vector<Window> children;
  ChildrenLocked(root_, &children, nullptr);
  std::vector<WindowHandle> windows;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (*it == reply_window_) continue;
    windows.push_back(static_cast<WindowHandle>(ClientWindowLocked(*it)));
  }
  return windows;
}

std::vector<WindowHandle> X11ForeignWindows::TopLevelWindows() {
  std::lock_guard lock(mutex_);
  return TopLevelLocked();
}

std::string X11ForeignWindows::TitleLocked(Window window) {
  if (window == 0) return {};
  if (auto name = ReadProperty(display_, window, net_wm_name_, utf8_string_)) return *name;
  Atom type = None;
  auto name = ReadProperty(display_, window, XA_WM_NAME, AnyPropertyType, &type);
  if (!name) return {};
  if (type == XA_STRING) return Latin1ToUtf8(*name);
  if (type == utf8_string_ || IsValidUtf8(*name)) return *name;
  // Compound text: let Xlib convert it.
  XTextProperty property{};
  std::string text;
  X11ErrorTrap trap(display_);
  if (XGetWMName(display_, window, &property) != 0) {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && count > 0 && list) {
      text = list[0];
    }
    if (list) XFreeStringList(list);
    if (property.value) XFree(property.value);
  }
  trap.Failed();
  return text;
}

std::string X11ForeignWindows::ClassLocked(Window window) {
  if (window == 0) return {};
  XClassHint hint{};
  std::string name;
  X11ErrorTrap trap(display_);
  const Status status = XGetClassHint(display_, window, &hint);
  const bool failed = trap.Failed();
  if (!failed && status != 0 && hint.res_class) name = hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return IsValidUtf8(name) ? name : Latin1ToUtf8(name);
}

std::string X11ForeignWindows::WindowTitle(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return TitleLocked(window);
}

std::string X11ForeignWindows::ClassName(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return ClassLocked(window);
}

WindowHandle X11ForeignWindows::FirstChild(WindowHandle window) {
  std::lock_guard lock(mutex_);
  std::vector<Window> children;
  if (window == 0 || !ChildrenLocked(window, &children, nullptr) || children.empty()) return kNoWindow;
  return static_cast<WindowHandle>(children.back());  // the top of the stacking order
}

WindowHandle X11ForeignWindows::NextSibling(WindowHandle window) {
  std::lock_guard lock(mutex_);
  Window parent = 0;
  std::vector<Window> siblings;
  if (window == 0 || !ChildrenLocked(window, nullptr, &parent) || parent == 0 ||
      !ChildrenLocked(parent, &siblings, nullptr)) {
    return kNoWindow;
  }
  auto it = std::find(siblings.begin(), siblings.end(), static_cast<Window>(window));
  if (it == siblings.end() || it == siblings.begin()) return kNoWindow;
  return static_cast<WindowHandle>(*(it - 1));  // just below in the stacking order
}

bool X11ForeignWindows::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (window == 0 || window == kInvalidWindow) return false;
  XWindowAttributes attributes;
  X11ErrorTrap trap(display_);
  const Status status = XGetWindowAttributes(display_, window, &attributes);
  return !trap.Failed() && status != 0;
}

WindowHandle X11ForeignWindows::FindTopLevel(std::string_view class_name, std::string_view title) {
  std::lock_guard lock(mutex_);
  for (WindowHandle window : TopLevelLocked()) {
    if (ClassLocked(window) == class_name && TitleLocked(window) == title) return window;
  }
  return kNoWindow;
}

void X11ForeignWindows::ShowWindow(WindowHandle window, bool show) {
  std::lock_guard lock(mutex_);
  if (window == 0) return;
  X11ErrorTrap trap(display_);
  if (show) {
    XMapWindow(display_, window);
  } else {
    XUnmapWindow(display_, window);
  }
  trap.Failed();
}

MessageReply X11ForeignWindows::SendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wparam,
                                            std::uint32_t lparam, std::chrono::milliseconds timeout,
                                            std::stop_token stop) {
  MessageReply reply;
  if (window == 0 || window == kInvalidWindow) return reply;
  long serial = 0;
  {
    std::lock_guard lock(mutex_);
    const bool answers = ReadProperty(display_, window, protocol_atom_, AnyPropertyType).has_value();
    serial = ++serial_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message_atom_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(message);
    event.xclient.data.l[1] = static_cast<long>(wparam);
    event.xclient.data.l[2] = static_cast<long>(lparam);
    event.xclient.data.l[3] = static_cast<long>(reply_window_);
    event.xclient.data.l[4] = serial;
    X11ErrorTrap trap(display_);
    // Structure events tell us when the window goes away while we wait for its answer.
    if (answers) XSelectInput(display_, window, StructureNotifyMask);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    if (trap.Failed() || !answers) return reply;
    pending_[serial] = PendingReply{window};
  }
  // The wait holds the connection's lock only to read what has come: other calls (another
  // thread's discovery, say) go on while this one waits for its window.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      DispatchRepliesLocked();
      const auto it = pending_.find(serial);
      if (it->second.answered || it->second.gone) {
        reply.handled = it->second.answered && !it->second.gone;
        reply.result = it->second.result;
        pending_.erase(it);
        return reply;
      }
      if (std::chrono::steady_clock::now() >= deadline || stop.stop_requested()) {
        pending_.erase(it);
        return reply;
      }
    }
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    poll(&fd, 1, static_cast<int>(std::clamp<long long>(left.count() + 1, 1, 10)));
  }
}

// Hands each reply and each window's end to the calls waiting for them; other events go.
void X11ForeignWindows::DispatchRepliesLocked() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ClientMessage && event.xclient.message_type == reply_atom_ &&
        event.xclient.window == reply_window_) {
      const auto it = pending_.find(event.xclient.data.l[0]);
      if (it != pending_.end() && !it->second.answered) {
        it->second.answered = true;
        it->second.result = static_cast<std::uint32_t>(event.xclient.data.l[1] & 0xFFFFFFFFL);
      }
    } else if (event.type == DestroyNotify) {
      for (auto& [serial, wait] : pending_)
        if (wait.window == event.xdestroywindow.window && !wait.answered) wait.gone = true;
    }
  }
}

std::uint32_t X11ForeignWindows::RegisterMessage(std::string_view name) {
  std::lock_guard lock(mutex_);
  return static_cast<std::uint32_t>(XInternAtom(display_, std::string(name).c_str(), False));
}

std::optional<HtmlDocument> X11ForeignWindows::ObjectFromResult(WindowHandle window, std::uint32_t result) {
  std::lock_guard lock(mutex_);
  if (result == 0 || window == 0 || window == kInvalidWindow) return std::nullopt;
  auto title = ReadProperty(display_, window, document_title_atom_, utf8_string_);
  if (!title) return std::nullopt;
  return HtmlDocument{*title};
}

}  // namespace lq::platform
