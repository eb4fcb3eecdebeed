#pragma once
// What KWin offers of its own in its Wayland session, where X sees only the Xwayland windows:
// KWin scripting over D-Bus (org.kde.KWin /Scripting) tells which window is in front, a native
// Wayland one included, and makes one active; its Wayland clipboard is read and set through the
// data-control protocol (read here, set by wl-clipboard's wl-copy, which serves the text for as
// long as no other program takes the clipboard, also after this one ended). KWin hands a text copied in
// a native program to X only while an X window is in front, so the X CLIPBOARD alone does not
// hold what the user copied there.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/platform/chat_desktop.h"
#include "platform/desktop_in_front.h"
#include "platform/wayland_clipboard.h"

namespace lq::platform {

// Whether KWin serves the session bus of this session (org.kde.KWin).
bool KwinRunning();

// What every script of the program's begins with: lqFront() (the window in front), lqSetFront(w)
// and lqWindows() (the list), in KWin 5 and 6 alike.
extern const char kKwinScriptPrelude[];

// Loads the script in the file `file` into KWin under the name `tag` and runs it. Whether KWin
// took and ran it.
bool LoadKwinScript(const std::string& file, const std::string& tag);
// Unloads the script named `tag` (it ends; whatever it connected itself to is let go).
void UnloadKwinScript(const std::string& tag);

// Runs `script` (KWin's JavaScript) in KWin. The script calls `lqAnswer(text)` once with its
// answer (through callDBus to this program's own connection); nullopt when KWin took no script,
// gave no answer within `timeout`, or `stop` was requested.
std::optional<std::string> RunKwinScript(const std::string& script, std::chrono::milliseconds timeout,
                                         std::stop_token stop);

// KWin's id of the window in front (any window: X, native Wayland, the program's own); "" when
// none is; nullopt when KWin did not say.
std::optional<std::string> KwinActiveWindow(std::stop_token stop);

// Makes the window of KWin's id `window` active again, but only while the X window `x_front` is
// still in front (the user who went elsewhere meanwhile keeps the window they chose). Whether it did.
bool KwinActivateWhileFront(const std::string& window, WindowHandle x_front, std::stop_token stop);

// Puts `clip` on the Wayland clipboard (wl-copy, which serves it for as long as no other
// program takes the clipboard). Whether it did.
bool SetWaylandClipboard(const WaylandClip& clip);

// Empties the Wayland clipboard (wl-copy --clear). Whether it did.
bool ClearWaylandClipboard();

// The X desktop in KWin's Wayland session: everything as `x` does it; besides, the window the
// user had in front and what the Wayland clipboard held are kept before a send and given back
// after it.
class KwinChatDesktop : public DesktopInFront {
 public:
  explicit KwinChatDesktop(std::unique_ptr<ChatDesktop> x) : DesktopInFront(std::move(x)) {}

  // How the Wayland clipboard is read: by default over a connection of its own each time; a
  // program with a connection of its own to KWin reads through that one.
  using ClipboardReader = std::function<WaylandClipboardLook(std::chrono::milliseconds, std::stop_token)>;
  void ReadClipboardWith(ClipboardReader reader) { read_ = std::move(reader); }

  void KeepUserSide(std::stop_token stop) override;
  void GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                        std::stop_token stop) override;

 private:
  ClipboardReader read_ = ReadWaylandClipboard;
  std::optional<std::string> front_;  // KWin's id of the window in front before the send
  WaylandClipboardLook clipboard_;    // the Wayland clipboard before the send
};

}  // namespace lq::platform
