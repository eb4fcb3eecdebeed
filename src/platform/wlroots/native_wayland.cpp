#include "platform/wlroots/native_wayland.h"

#include <algorithm>

#include "platform/native/native_clipboard.h"
#include "platform/unreachable_desktop.h"
#include "platform/wayland_session.h"
#include "platform/wlroots/sway_chat_desktop.h"
#include "platform/wlroots/sway_ipc.h"

namespace lq::platform::wlroots {

DesktopLack NativeLack(const NativeMeans& means) {
  if (!means.sway) return DesktopLack::NoNativeWindowList;
  if (!means.globals.seat || !means.globals.virtual_keyboard) return DesktopLack::NoVirtualKeyboard;
  if (!means.globals.data_control) return DesktopLack::NoDataControl;
  return DesktopLack::Reachable;
}

bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard) {
  std::unique_ptr<WaylandLink> link = WaylandLink::Connect();
  if (!link) return false;
  NativeMeans means;
  const std::string socket = SwaySocket();
  means.sway = !socket.empty() && AskSway(socket, SwayMessage::GetTree).has_value();
  means.globals = link->Globals();
  const DesktopLack lack = NativeLack(means);
  const bool x_present = windows && clipboard && windows->Lack() != DesktopLack::NoDisplay;
  if (lack == DesktopLack::Reachable) {
    auto side = std::make_shared<NativeSide>();
    side->link = std::move(link);
    // The handing over of an X text to Wayland happens while an Xwayland window is in front.
    side->x_window_in_front = [socket] {
      const std::optional<SwayTree> tree = AskSwayTree(socket);
      return tree && std::any_of(tree->windows.begin(), tree->windows.end(),
                                 [](const SwayWindow& window) { return window.focused && !window.Native(); });
    };
    if (!x_present) {
      windows = std::make_unique<UnreachableDesktop>();
      clipboard = std::make_unique<UnreachableClipboard>();
    }
    windows = std::make_unique<SwayChatDesktop>(std::move(windows), socket, side);
    clipboard = std::make_unique<native::NativeClipboard>(std::move(clipboard), x_present, side);
    return true;
  }
  // Without Xwayland nothing at all is reached: the desktop says what the compositor lacks. With
  // it, X's own word on its windows stands.
  if (!x_present) {
    windows = std::make_unique<UnreachableDesktop>(lack);
    clipboard = std::make_unique<UnreachableClipboard>();
  }
  return false;
}

}  // namespace lq::platform::wlroots
