#pragma once
// Other programs' windows, as the chat send and the chat discovery see them: a small
// window-function layer with one X11 implementation and one in memory for tests.
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lq::platform {

// A 32-bit window handle; 0 names no window.
using WindowHandle = std::uint32_t;
inline constexpr WindowHandle kNoWindow = 0;
// The -1 that a failed search for a window gives.
inline constexpr WindowHandle kInvalidWindow = 0xFFFFFFFFu;

// What a window answered to a message sent to it.
struct MessageReply {
  bool handled = false;      // the window took the message and answered within the time-out
  std::uint32_t result = 0;  // its answer; 0 when nothing came back
};

// The document of an embedded browser view: only its title is read.
struct HtmlDocument {
  std::string title;
};

class ForeignWindows {
 public:
  virtual ~ForeignWindows() = default;

  // Every top-level window of the desktop, topmost first.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  // Title and class name as UTF-8, full length; "" when the window has none or is gone.
  virtual std::string WindowTitle(WindowHandle window) = 0;
  virtual std::string ClassName(WindowHandle window) = 0;
  // The child on top of the window's children, and the sibling just below a window;
  // kNoWindow when there is none.
  virtual WindowHandle FirstChild(WindowHandle window) = 0;
  virtual WindowHandle NextSibling(WindowHandle window) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  // The first top-level window, topmost first, whose class and title are exactly these.
  virtual WindowHandle FindTopLevel(std::string_view class_name, std::string_view title) = 0;
  // Shows (normal state) or hides the window.
  virtual void ShowWindow(WindowHandle window, bool show) = 0;
  // Sends a message and returns when the window has handled it, after the time-out, or as
  // soon as `stop` is requested. A window that does not answer such messages, or is gone, or
  // a wait given up gives handled == false.
  virtual MessageReply SendMessage(WindowHandle window, std::uint32_t message, std::uint32_t wparam,
                                   std::uint32_t lparam, std::chrono::milliseconds timeout,
                                   std::stop_token stop) = 0;
  // The number of a named message, the same for every program on the desktop.
  virtual std::uint32_t RegisterMessage(std::string_view name) = 0;
  // The document object that a browser window's answer to "WM_HTML_GETOBJECT" stands for;
  // nullopt (an empty object) when the answer gives none.
  virtual std::optional<HtmlDocument> ObjectFromResult(WindowHandle window, std::uint32_t result) = 0;
};

}  // namespace lq::platform
