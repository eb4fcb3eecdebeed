#pragma once
// The desktop of KWin's Wayland session: the Xwayland windows as the X desktop reaches them,
// and beside them KWin's native Wayland windows, reached by KWin's own means: a script over
// D-Bus lists them, makes one active and says which window is in front before every key; keys
// go through KWin's fake input (org_kde_kwin_fake_input). Without Xwayland the Wayland
// clipboard the user had is kept before a send and given back after it (with it, the X
// desktop of KWin's session does that).
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop_in_front.h"
#include "platform/kwin/kwin_windows.h"
#include "platform/native/native_clipboard.h"
#include "platform/wayland_clipboard.h"

namespace lq::platform::kwin {

class KwinNativeDesktop : public DesktopInFront {
 public:
  // `x_present`: whether `x` reaches Xwayland's windows.
  KwinNativeDesktop(std::unique_ptr<ChatDesktop> x, bool x_present, std::shared_ptr<native::NativeSide> side);

  DesktopLack Lack() override;
  std::vector<ClientWindow> ClientWindows() override;
  bool IsWindow(WindowHandle window) override;
  WindowHandle ActiveWindow() override;
  bool RequestActivation(WindowHandle window) override;
  bool WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool MarkedInstead(WindowHandle window) override;
  KeyResult PressKeys(WindowHandle window, KeyChord chord,
                      std::chrono::steady_clock::time_point user_quiet_since) override;
  bool RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) override;
  void LetKeysSettle(WindowHandle window, std::chrono::milliseconds timeout) override;
  void KeepUserSide(std::stop_token stop) override;
  void GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                        std::stop_token stop) override;

 private:
  // KWin's windows, asked now; nullopt when KWin did not answer.
  std::optional<KwinWindows> Windows(std::stop_token stop = {});
  // The handle of one of KWin's windows: its X id, or a native handle of its own number.
  WindowHandle HandleOf(const KwinWindow& window);
  // Whether KWin says the native window `window` is the one in front.
  bool Front(WindowHandle window);

  bool x_present_;
  std::shared_ptr<native::NativeSide> side_;
  KwinNumbers numbers_;
  std::mutex keys_;            // one chord at a time
  WaylandClipboardLook kept_;  // the Wayland clipboard before the send (without Xwayland)
};

}  // namespace lq::platform::kwin
