#pragma once
// A native Wayland window as the chat list holds it: its app_id stands where an X window has its
// WM_CLASS. A browser's app window (Chromium's --app, and the browsers and shells built on
// Chromium) has the app_id "chrome-<app name>-<profile>", where under X it has the app name as
// its WM_CLASS instance: the app name is its instance here too, the one name that lists only
// that chat, whatever the session. Any other app_id is both its instance and its class.
#include <string>

#include "core/platform/chat_desktop.h"

namespace lq::platform::native {

ClientWindow NativeClientWindow(WindowHandle handle, std::string title, const std::string& app_id,
                                bool normal);

}  // namespace lq::platform::native
