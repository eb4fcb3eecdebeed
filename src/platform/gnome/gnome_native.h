#pragma once
// GNOME's native Wayland windows, where the program's extension inside GNOME Shell answers on
// the session bus; where it does not, the desktop says how to turn it on.
#include <memory>

#include "core/platform/chat_desktop.h"

namespace lq::platform::gnome {

// The first means missing, in the order a send needs them: the extension (the windows and the
// keys), Xwayland (the clipboard, which mutter offers no other program a means to set or watch);
// Reachable when none is.
DesktopLack GnomeLack(bool extension_answers, bool x_present);

// In GNOME Shell's session: adds its native windows to `windows` (the X desktop of the session,
// or one without a display) and puts the clipboard that proves their pastes in place of
// `clipboard` where the extension answers; else, without Xwayland, makes `windows` say what is
// missing. Leaves both alone where GNOME Shell does not serve the session bus, or where Xwayland
// runs and the extension does not answer. Whether native windows are reached; `native_lack` is
// what keeps them out of reach (Reachable where GNOME Shell was not asked).
bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack);

}  // namespace lq::platform::gnome
