#pragma once
// Other programs' windows on X11, over a connection of the layer's own. Safe to use from
// any thread; one call at a time goes to the server.
#include <X11/Xlib.h>

#include <memory>
#include <mutex>

#include "platform/foreign_windows.h"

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
                           std::uint32_t lparam, std::chrono::milliseconds timeout) override;
  std::uint32_t RegisterMessage(std::string_view name) override;
  std::optional<HtmlDocument> ObjectFromResult(WindowHandle window, std::uint32_t result) override;

 private:
  explicit X11ForeignWindows(Display* display);
  std::vector<WindowHandle> TopLevelLocked();
  std::string TitleLocked(Window window);
  std::string ClassLocked(Window window);
  bool ChildrenLocked(Window window, std::vector<Window>* children, Window* parent);
  Window ClientWindowLocked(Window frame);

  std::mutex mutex_;
  Display* display_;
  Window root_;
  Window reply_window_;
  Atom message_atom_;
  Atom reply_atom_;
  Atom protocol_atom_;
  Atom document_title_atom_;
  Atom net_wm_name_;
  Atom utf8_string_;
  Atom wm_state_;
  long serial_ = 0;
};

}  // namespace lq::platform
