#include "platform/wlroots/sway_chat_desktop.h"

#include <algorithm>

#include "platform/native/native_handles.h"
#include "platform/native/native_window.h"
#include "platform/native/wait_until.h"
#include "platform/wlroots/sway_ipc.h"

namespace lq::platform::wlroots {

using native::NativeHandle;
using native::WaitUntil;

namespace {
// How long sway may take to list a new virtual keyboard among its devices.
constexpr auto kKeyboardTaken = std::chrono::milliseconds(5000);
}  // namespace

SwayChatDesktop::SwayChatDesktop(std::unique_ptr<ChatDesktop> x, std::string sway_socket,
                                 std::shared_ptr<NativeSide> side)
    : NativeDesktop(std::move(x), std::move(side), true), sway_socket_(std::move(sway_socket)) {}

std::optional<SwayTree> SwayChatDesktop::Tree() { return AskSwayTree(sway_socket_); }

bool SwayChatDesktop::NativeInFront(WindowHandle window) {
  const std::optional<SwayTree> tree = Tree();
  return tree && tree->focused == native::NativeNumber(window);
}

bool SwayChatDesktop::NativeKey(std::uint32_t key, bool down, bool with_control) {
  return side_->link->Key(key, down, with_control);
}

std::vector<ClientWindow> SwayChatDesktop::ClientWindows() {
  std::vector<ClientWindow> windows;
  if (x_->Lack() != DesktopLack::NoDisplay) windows = x_->ClientWindows();
  const std::optional<SwayTree> tree = Tree();
  if (!tree) return windows;
  for (const SwayWindow& view : tree->windows) {
    if (!view.Native()) continue;  // X lists it
    const std::optional<WindowHandle> handle = NativeHandle(view.con_id);
    if (!handle) continue;
    windows.push_back(native::NativeClientWindow(*handle, view.title, view.app_id, true));
  }
  return windows;
}

bool SwayChatDesktop::IsNativeWindow(WindowHandle window) {
  const std::optional<SwayTree> tree = Tree();
  return tree && std::any_of(tree->windows.begin(), tree->windows.end(), [&](const SwayWindow& view) {
           return view.Native() && view.con_id == native::NativeNumber(window);
         });
}

WindowHandle SwayChatDesktop::ActiveWindow() {
  const std::optional<SwayTree> tree = Tree();
  if (!tree) return x_->ActiveWindow();
  for (const SwayWindow& view : tree->windows) {
    if (!view.focused) continue;
    if (!view.Native()) return *view.x_id;
    return NativeHandle(view.con_id).value_or(kNoWindow);
  }
  return kNoWindow;
}

bool SwayChatDesktop::ActivateNative(WindowHandle window) {
  return RunSwayCommand(sway_socket_, "[con_id=" + std::to_string(native::NativeNumber(window)) + "] focus");
}

bool SwayChatDesktop::WaitUntilNativeActive(WindowHandle window, std::chrono::milliseconds timeout,
                                            std::stop_token stop) {
  bool gone = false;
  const bool active = WaitUntil(
      [&] {
        const std::optional<SwayTree> tree = Tree();
        if (!tree) return false;
        gone = std::none_of(tree->windows.begin(), tree->windows.end(), [&](const SwayWindow& view) {
          return view.con_id == native::NativeNumber(window);
        });
        return gone || tree->focused == native::NativeNumber(window);
      },
      timeout, stop);
  return active && !gone;
}

// Made as the send begins, so sway has taken it well before the first key.
bool SwayChatDesktop::KeysReady() {
  if (keyboard_) return true;
  const std::optional<int> before = SwayKeyboards(sway_socket_);
  if (!before || !side_->link->MakeKeyboard()) return false;
  // sway takes a new keyboard in as a device of its seat; a key pressed before that is lost.
  keyboard_ = WaitUntil(
      [&] {
        const std::optional<int> now = SwayKeyboards(sway_socket_);
        return now && *now > *before;
      },
      kKeyboardTaken, {});
  return keyboard_;
}

}  // namespace lq::platform::wlroots
