#pragma once
// The program's own windows when Qt runs natively on Wayland. X knows nothing of them: while
// one of them has the keyboard, the X desktop reports no active window, and a send would leave
// the keyboard in the last chat. This desktop passes everything on to the X one, and reports
// the program's windows as one window of their own (kOwnWindows) while one of them has the
// keyboard, so that a send gives it back afterwards as it does an X window: an X11 startup
// notice stamped with the server's time, and an xdg-activation request naming it, which the
// compositor obeys as long as the user has not acted since.
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/platform/chat_desktop.h"
#include "platform/desktop_in_front.h"

namespace lq::app {

// Above every X window id (those use 29 bits at most).
inline constexpr platform::WindowHandle kOwnWindows = 0xFFFFFFFFu;

class OwnWaylandWindows : public platform::DesktopInFront {
 public:
  // Made on the windows' thread, which it watches for the window that has the keyboard.
  explicit OwnWaylandWindows(std::unique_ptr<platform::ChatDesktop> x_desktop);
  OwnWaylandWindows(const OwnWaylandWindows&) = delete;
  OwnWaylandWindows& operator=(const OwnWaylandWindows&) = delete;

  bool IsWindow(platform::WindowHandle window) override;
  platform::WindowHandle ActiveWindow() override;
  bool RequestActivation(platform::WindowHandle window) override;
  void KeepUserSide(std::stop_token stop) override;
  void GiveUserSideBack(platform::WindowHandle last_chat, const std::optional<std::string>& x_text,
                        std::stop_token stop) override;
  bool WaitUntilActive(platform::WindowHandle window, std::chrono::milliseconds timeout,
                       std::stop_token stop) override;

 private:
  void FocusChanged(QWindow* window);

  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool own_active_ = false;  // one of the program's windows has the keyboard
  std::string launch_;       // the startup notice of the last request, until waited for
  QPointer<QWindow> last_own_;
  // Of the send under way (its thread only): whether the program's window was in front before
  // it, and the last chat it asked to make active.
  bool own_in_front_ = false;
  platform::WindowHandle last_asked_ =
      platform::kNoWindow;  // the last one that had it (the windows' thread only)
  // Lives on the windows' thread: what the watch and the requests run on; gone first, and
  // with it every watch and request not yet run.
  QObject thread_;
};

}  // namespace lq::app
