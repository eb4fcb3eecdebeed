#include "platform/gnome/gnome_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/native/native_handles.h"
#include "platform/native/wait_until.h"

namespace lq::platform::gnome {

namespace {
// How long mutter may take to keep its copy of a new text.
constexpr auto kCopyKept = std::chrono::milliseconds(1000);
}  // namespace

GnomeClipboard::GnomeClipboard(std::unique_ptr<ChatClipboard> x, WindowHandle bridge)
    : x_(std::move(x)), bridge_(bridge) {}

WindowHandle GnomeClipboard::FetcherOf(WindowHandle chat) const {
  return native::IsNativeHandle(chat) ? bridge_ : chat;
}

bool GnomeClipboard::SetText(const std::string& text) {
  const std::uint64_t mark = x_->FetchMark();
  {
    std::lock_guard lock(mutex_);
    mark_at_set_ = mark;
  }
  return x_->SetText(text);
}

bool GnomeClipboard::WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout,
                                      std::stop_token stop) {
  if (!native::IsNativeHandle(chat)) return x_->WaitUntilTakenIn(chat, timeout, std::move(stop));
  std::uint64_t mark = 0;
  {
    std::lock_guard lock(mutex_);
    mark = mark_at_set_;
  }
  // mutter's copy of the text taken, the next fetch of mutter's is a paste. A mutter that keeps no
  // copy is waited for only this once a text.
  native::WaitUntil([&] { return x_->AskedSince(mark, bridge_); }, std::min(timeout, kCopyKept), stop);
  return !stop.stop_requested();
}

bool GnomeClipboard::WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat,
                                           std::chrono::milliseconds timeout, std::stop_token stop) {
  return x_->WaitUntilFetchedAfter(mark, FetcherOf(chat), timeout, std::move(stop));
}

bool GnomeClipboard::AskedSince(std::uint64_t mark, WindowHandle chat) {
  return x_->AskedSince(mark, FetcherOf(chat));
}

WindowHandle ManagerCheckWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return kNoWindow;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  WindowHandle window = kNoWindow;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    window = static_cast<WindowHandle>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return window;
}

}  // namespace lq::platform::gnome
