#include "app/own_wayland_windows.h"

#include <QGuiApplication>
#include <utility>

#include "app/wayland_activation.h"
#include "platform/x11_startup_notice.h"

namespace lq::app {

namespace {
constexpr std::chrono::milliseconds kAnnounceWait{1000};
}  // namespace

OwnWaylandWindows::OwnWaylandWindows(std::unique_ptr<platform::ChatDesktop> x_desktop)
    : DesktopInFront(std::move(x_desktop)) {
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &thread_,
                   [this](QWindow* window) { FocusChanged(window); });
  FocusChanged(QGuiApplication::focusWindow());
}

void OwnWaylandWindows::FocusChanged(QWindow* window) {
  if (window != nullptr) last_own_ = window;
  {
    std::lock_guard lock(mutex_);
    own_active_ = window != nullptr;
  }
  changed_.notify_all();
}

bool OwnWaylandWindows::IsWindow(platform::WindowHandle window) {
  return window == kOwnWindows || x_->IsWindow(window);
}

platform::WindowHandle OwnWaylandWindows::ActiveWindow() {
  const platform::WindowHandle x_active = x_->ActiveWindow();
  if (x_active != platform::kNoWindow) return x_active;
  std::lock_guard lock(mutex_);
  return own_active_ ? kOwnWindows : platform::kNoWindow;
}

bool OwnWaylandWindows::RequestActivation(platform::WindowHandle window) {
  if (window != kOwnWindows) {
    last_asked_ = window;
    return x_->RequestActivation(window);
  }
  const std::string token = platform::AnnounceStartup(nullptr, "lqplan", kAnnounceWait);
  if (token.empty()) return false;
  std::string unended;  // one asked for before and not waited for
  {
    std::lock_guard lock(mutex_);
    unended = std::exchange(launch_, token);
  }
  platform::EndStartup(nullptr, unended);
  QMetaObject::invokeMethod(
      &thread_,
      [this, token] {
        if (last_own_ != nullptr) ActivateWaylandWindow(last_own_, token);
      },
      Qt::QueuedConnection);
  return true;
}

bool OwnWaylandWindows::WaitUntilActive(platform::WindowHandle window, std::chrono::milliseconds timeout,
                                        std::stop_token stop) {
  if (window != kOwnWindows) return x_->WaitUntilActive(window, timeout, stop);
  std::unique_lock lock(mutex_);
  const bool active = changed_.wait_for(lock, stop, timeout, [this] { return own_active_; });
  // The launch has done its part, whichever way it went.
  const std::string ended = std::exchange(launch_, std::string());
  lock.unlock();
  platform::EndStartup(nullptr, ended);
  return active;
}

void OwnWaylandWindows::KeepUserSide(std::stop_token stop) {
  own_in_front_ = ActiveWindow() == kOwnWindows;
  last_asked_ = platform::kNoWindow;
  x_->KeepUserSide(std::move(stop));
}

void OwnWaylandWindows::GiveUserSideBack(platform::WindowHandle last_chat,
                                         const std::optional<std::string>& x_text, std::stop_token stop) {
  // The program's own window in front is a native Wayland one, which X did not see: the
  // compositor's own means (where there are some) give it back after the last chat asked for.
  if (last_chat == platform::kNoWindow && own_in_front_) last_chat = last_asked_;
  x_->GiveUserSideBack(last_chat, x_text, std::move(stop));
}

}  // namespace lq::app
