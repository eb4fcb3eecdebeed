#include "platform/gnome/gnome_native.h"

#include "platform/desktop_in_front.h"
#include "platform/gnome/gnome_chat_desktop.h"
#include "platform/gnome/gnome_clipboard.h"
#include "platform/gnome/gnome_shell.h"
#include "platform/unreachable_desktop.h"

namespace lq::platform::gnome {

namespace {
// Xwayland's windows as X reaches them, where the shell says when its overview holds every
// window back from being made active.
class XwaylandDesktop : public DesktopInFront {
 public:
  using DesktopInFront::DesktopInFront;
  bool ActivationHeldBack() override { return OverviewShows().value_or(false); }
};
}  // namespace

DesktopLack GnomeLack(bool extension_answers, bool x_present) {
  if (!extension_answers) return DesktopLack::NoShellExtension;
  if (!x_present) return DesktopLack::NoDataControl;
  return DesktopLack::Reachable;
}

bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack) {
  if (!ShellRunning()) return false;
  const bool x_present = windows && clipboard && windows->Lack() != DesktopLack::NoDisplay;
  const WindowHandle bridge = x_present ? ManagerCheckWindow() : kNoWindow;
  const DesktopLack lack = GnomeLack(ShellExtension::Answers(), bridge != kNoWindow);
  native_lack = lack;
  if (lack == DesktopLack::Reachable) {
    windows = std::make_unique<GnomeNativeDesktop>(std::move(windows), true,
                                                   std::make_shared<native::NativeSide>());
    clipboard = std::make_unique<GnomeClipboard>(std::move(clipboard), bridge);
    return true;
  }
  // Without Xwayland nothing at all is reached: the desktop says what is missing. With it, X's
  // own word on its windows stands.
  if (!x_present) {
    windows = std::make_unique<UnreachableDesktop>(lack);
    clipboard = std::make_unique<UnreachableClipboard>();
  } else {
    windows = std::make_unique<XwaylandDesktop>(std::move(windows));
  }
  return false;
}

}  // namespace lq::platform::gnome
