#pragma once
// The desktop of a sway session: the Xwayland windows as the X desktop reaches them, and
// beside them sway's native Wayland windows, reached by sway's own means: its IPC lists them
// (get_tree), focuses one and says which has the focus before every key; keys go through a
// virtual keyboard of the program's own (zwp_virtual_keyboard_v1). The Wayland clipboard the
// user had is kept before a send and given back after it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/desktop_in_front.h"
#include "platform/native/native_clipboard.h"
#include "platform/wayland_clipboard.h"
#include "platform/wlroots/sway_tree.h"

namespace lq::platform::wlroots {

using native::NativeSide;

class SwayChatDesktop : public DesktopInFront {
 public:
  SwayChatDesktop(std::unique_ptr<ChatDesktop> x, std::string sway_socket, std::shared_ptr<NativeSide> side);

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
  std::optional<SwayTree> Tree();
  // Whether sway says `con_id` has the focus.
  bool Focused(std::int64_t con_id);
  // The virtual keyboard, made once and waited for until sway lists it among its keyboards.
  bool KeyboardReady();

  std::string sway_socket_;
  std::shared_ptr<NativeSide> side_;
  std::mutex keys_;            // one chord at a time
  bool keyboard_ = false;      // made and taken by sway
  WaylandClipboardLook kept_;  // the Wayland clipboard before the send
};

}  // namespace lq::platform::wlroots
