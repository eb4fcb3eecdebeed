#pragma once
// The native Wayland windows of the session, where its compositor offers the means to reach
// them: today sway (its IPC to list, focus and ask the focus; a virtual keyboard; data-control
// for the clipboard). Chosen from what the compositor offers, not from its name; where it
// lacks a means the desktop says which.
#include <memory>

#include "core/platform/chat_desktop.h"
#include "platform/native/wayland_link.h"

namespace lq::platform::wlroots {

using native::WaylandGlobals;
using native::WaylandLink;

// What the session offers for native windows.
struct NativeMeans {
  bool sway_socket = false;  // $SWAYSOCK names sway's socket: this is sway's session
  bool sway = false;         // sway's IPC answers on it
  WaylandGlobals globals;
};

// The first means missing, in the order a send needs them (the window, the keys, the
// clipboard); Reachable when none is.
DesktopLack NativeLack(const NativeMeans& means);

// On a Wayland display: adds its native windows to `windows` (the X desktop, null without
// Xwayland) and their clipboard to `clipboard` where the compositor offers the means; else,
// without Xwayland, makes `windows` say what the compositor lacks. Leaves both alone without a
// Wayland display, or where Xwayland runs and nothing native can be reached.
// Whether native windows are reached; `native_lack` is what the compositor lacks for them
// (Reachable where no Wayland display was there to ask).
bool AddNativeWindows(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                      DesktopLack& native_lack);

}  // namespace lq::platform::wlroots
