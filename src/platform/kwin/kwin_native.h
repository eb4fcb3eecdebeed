#pragma once
// KWin's native Wayland windows, where KWin offers the means to reach them: its scripting over
// D-Bus to list them, activate one and say which is in front; its fake input for keys, which it
// offers only to a program whose installed desktop entry names it
// (X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input, as the package's entry does); data-control
// for the clipboard. Chosen from what KWin offers; where it lacks a means the desktop says which.
#include <memory>

#include "core/platform/chat_desktop.h"
#include "platform/native/wayland_link.h"

namespace lq::platform::kwin {

// What KWin's session offers for native windows.
struct KwinMeans {
  bool scripting = false;  // KWin ran a script of the program's and gave its answer
  native::WaylandGlobals globals;
};

// The first means missing, in the order a send needs them (the window, the keys, the
// clipboard); Reachable when none is.
DesktopLack KwinLack(const KwinMeans& means);

// In KWin's Wayland session: adds its native windows to `windows` (the X desktop of KWin's
// session, or one without a display where Xwayland does not run) and their clipboard to
// `clipboard` where KWin offers the means; else, without Xwayland, makes `windows` say what
// KWin lacks. Leaves both alone where KWin does not serve the session bus, or where Xwayland
// runs and nothing native can be reached. Whether native windows are reached; `native_lack` is
// what KWin lacks for them (Reachable where KWin was not asked).
bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack);

}  // namespace lq::platform::kwin
