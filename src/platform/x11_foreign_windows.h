#pragma once
// Other programs' windows on X11, over a connection of the layer's own. Safe to use from
// any thread; one call at a time goes to the server.
#include <map>
#include <memory>
#include <mutex>

#include "core/platform/foreign_windows.h"

struct _XDisplay;  // Xlib's Display; Xlib's own header stays out of ours (its macros clash)

namespace lq::platform {

class X11ForeignWindows : public ForeignWindows {
 public:
  // nullptr when the display cannot be opened (nullptr name: $DISPLAY).
  static std::unique_ptr<X11ForeignWindows> Open(const char* display_name = nullptr);
  ~X11ForeignWindows() override;
  X11ForeignWindows(const X11ForeignWindows&) = delete;
  X11ForeignWindows& operator=(const X11ForeignWindows&) = delete;

  std::vector<WindowHandle> TopLevelWindows() override;
  std::string WindowTitle(WindowHandle window) override;
  std::string ClassName(WindowHandle window) override;
  WindowHandle FirstChild(WindowHandle window) override;
  WindowHandle NextSibling(WindowHandle window) override;
  bool IsWindow(WindowHandle window) override;
  WindowHandle FindTopLevel(std::string_view class_name, std::string_view title) override;
  void ShowWindow(WindowHandle window, bool show) override;
  MessageReply SendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wparam,
                           std::uint32_t lparam, std::chrono::milliseconds timeout,
                           std::stop_token stop) override;
  std::uint32_t RegisterMessage(std::string_view name) override;
  std::optional<HtmlDocument> ObjectFromResult(WindowHandle window, std::uint32_t result) override;

 private:
  using XId = unsigned long;  // Xlib's Window and Atom

  explicit X11ForeignWindows(_XDisplay* display);
  std::vector<WindowHandle> TopLevelLocked();
  std::string TitleLocked(XId window);
  std::string ClassLocked(XId window);
  bool ChildrenLocked(XId window, std::vector<XId>* children, XId* parent);
  XId ClientWindowLocked(XId frame);
  void DispatchRepliesLocked();

  // A message sent and not yet answered, by its serial.
  struct PendingReply {
    XId window = 0;
    bool answered = false;
    bool gone = false;
    std::uint32_t result = 0;
  };

  std::mutex mutex_;
  _XDisplay* display_;
  XId root_;
  XId reply_window_;
  XId message_atom_;
  XId reply_atom_;
  XId protocol_atom_;
  XId document_title_atom_;
  XId net_wm_name_;
  XId utf8_string_;
  XId wm_state_;
  long serial_ = 0;
  std::map<long, PendingReply> pending_;
};

}  // namespace lq::platform
