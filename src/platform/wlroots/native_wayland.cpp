#include "platform/wlroots/native_wayland.h"

#include <algorithm>

#include "platform/native/native_desktop.h"
#include "platform/wayland_session.h"
#include "platform/wlroots/sway_chat_desktop.h"
#include "platform/wlroots/sway_ipc.h"

namespace lq::platform::wlroots {

DesktopLack NativeLack(const NativeMeans& means) {
  if (!means.sway) return means.sway_socket ? DesktopLack::NoSwayIpc : DesktopLack::NoNativeWindowList;
  if (!means.globals.seat || !means.globals.virtual_keyboard) return DesktopLack::NoVirtualKeyboard;
  if (!means.globals.data_control) return DesktopLack::NoDataControl;
  return DesktopLack::Reachable;
}

bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack) {
  std::unique_ptr<WaylandLink> link = WaylandLink::Connect();
  if (!link) return false;
  NativeMeans means;
  const std::string socket = SwaySocket();
  means.sway_socket = !socket.empty();
  means.sway = means.sway_socket && AskSway(socket, SwayMessage::GetTree).has_value();
  means.globals = link->Globals();
  // The handing over of an X text to Wayland happens while an Xwayland window is in front.
  auto x_window_in_front = [socket] {
    const std::optional<SwayTree> tree = AskSwayTree(socket);
    return tree && std::any_of(tree->windows.begin(), tree->windows.end(),
                               [](const SwayWindow& window) { return window.focused && !window.Native(); });
  };
  native_lack = NativeLack(means);
  return native::InstallNativeDesktop(
      windows, clipboard, native_lack, std::move(link), x_window_in_front,
      [socket](std::unique_ptr<ChatDesktop> x, bool, std::shared_ptr<NativeSide> side) {
        return std::make_unique<SwayChatDesktop>(std::move(x), socket, std::move(side));
      });
}

}  // namespace lq::platform::wlroots
