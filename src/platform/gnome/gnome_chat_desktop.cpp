#include "platform/gnome/gnome_chat_desktop.h"

#include <algorithm>
#include <string>

#include "platform/native/native_handles.h"
#include "platform/native/wait_until.h"

namespace lq::platform::gnome {

using native::IsNativeHandle;
using native::NativeHandle;
using native::NativeNumber;

// With Xwayland, which GNOME always runs, the X clipboard is the one the send uses: mutter hands
// it to Wayland programs and back.
GnomeNativeDesktop::GnomeNativeDesktop(std::unique_ptr<ChatDesktop> x, bool x_present,
                                       std::shared_ptr<native::NativeSide> side)
    : NativeDesktop(std::move(x), std::move(side), false), x_present_(x_present) {}

WindowHandle GnomeNativeDesktop::HandleOf(const ShellWindow& window) {
  if (!window.Native()) return window.x_id;
  return NativeHandle(numbers_.NumberOf(std::to_string(window.id))).value_or(kNoWindow);
}

std::uint64_t GnomeNativeDesktop::IdOf(WindowHandle window) const {
  const std::string id = numbers_.IdOf(NativeNumber(window));
  return id.empty() ? 0 : std::stoull(id);
}

std::vector<ClientWindow> GnomeNativeDesktop::ClientWindows() {
  std::vector<ClientWindow> list;
  if (x_present_) list = x_->ClientWindows();
  const std::optional<ShellWindows> windows = ShellExtension::Windows();
  if (!windows) return list;
  for (const ShellWindow& window : windows->windows) {
    if (!window.Native()) continue;  // X lists it
    const WindowHandle handle = HandleOf(window);
    if (handle != kNoWindow) list.push_back({handle, window.title, window.app, window.app, window.normal});
  }
  return list;
}

WindowHandle GnomeNativeDesktop::ActiveWindow() {
  const std::optional<ShellWindows> windows = ShellExtension::Windows();
  if (!windows) return x_->ActiveWindow();
  for (const ShellWindow& window : windows->windows)
    if (window.id == windows->focus) return HandleOf(window);
  return kNoWindow;
}

bool GnomeNativeDesktop::IsNativeWindow(WindowHandle window) {
  const std::uint64_t id = IdOf(window);
  const std::optional<ShellWindows> windows = ShellExtension::Windows();
  return id != 0 && windows &&
         std::any_of(windows->windows.begin(), windows->windows.end(),
                     [&](const ShellWindow& w) { return w.Native() && w.id == id; });
}

bool GnomeNativeDesktop::ActivateNative(WindowHandle window) {
  const std::uint64_t id = IdOf(window);
  return id != 0 && ShellExtension::Activate(id);
}

bool GnomeNativeDesktop::WaitUntilNativeActive(WindowHandle window, std::chrono::milliseconds timeout,
                                               std::stop_token stop) {
  const std::uint64_t id = IdOf(window);
  if (id == 0) return false;
  bool gone = false;
  const bool active = native::WaitUntil(
      [&] {
        const std::optional<ShellWindows> windows = ShellExtension::Windows();
        if (!windows) return false;
        gone = std::none_of(windows->windows.begin(), windows->windows.end(),
                            [&](const ShellWindow& w) { return w.id == id; });
        return gone || windows->focus == id;
      },
      timeout, stop);
  return active && !gone;
}

bool GnomeNativeDesktop::NativeInFront(WindowHandle window) {
  const std::optional<ShellWindows> windows = ShellExtension::Windows();
  return windows && windows->focus != 0 && windows->focus == IdOf(window);
}

bool GnomeNativeDesktop::NativeKey(std::uint32_t /*key*/, bool /*down*/, bool /*with_control*/) {
  return false;
}

KeyResult GnomeNativeDesktop::PressKeys(WindowHandle window, KeyChord chord,
                                        std::chrono::steady_clock::time_point user_quiet_since) {
  if (!IsNativeHandle(window)) return x_->PressKeys(window, chord, user_quiet_since);
  const std::uint64_t id = IdOf(window);
  if (id == 0) return KeyResult::NotFocused;
  // The user must have been quiet since the moment given: for as long as that is ago now. A
  // moment still to come asks for no quiet at all; X's word on its own windows' input counts too.
  const auto now = std::chrono::steady_clock::now();
  if (x_present_ && x_->LastUserInput() > user_quiet_since) return KeyResult::UserActive;
  const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - user_quiet_since);
  return ShellExtension::PressChord(id, chord, std::max(quiet, std::chrono::milliseconds(0)));
}

std::chrono::steady_clock::time_point GnomeNativeDesktop::LastUserInput() {
  const auto x = x_present_ ? x_->LastUserInput() : std::chrono::steady_clock::time_point{};
  const std::optional<std::chrono::milliseconds> idle = ShellExtension::UserIdle();
  if (!idle) return x;
  return std::max(x, std::chrono::steady_clock::now() - *idle);
}

}  // namespace lq::platform::gnome
