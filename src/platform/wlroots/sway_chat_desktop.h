#pragma once
// The desktop of a sway session: the Xwayland windows as the X desktop reaches them, and
// beside them sway's native Wayland windows, reached by sway's own means: its IPC lists them
// (get_tree), focuses one and says which has the focus before every key; keys go through a
// virtual keyboard of the program's own (zwp_virtual_keyboard_v1). The Wayland clipboard the
// user had is kept before a send and given back after it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/native_desktop.h"
#include "platform/wlroots/sway_tree.h"

namespace lq::platform::wlroots {

using native::NativeSide;

class SwayChatDesktop : public native::NativeDesktop {
 public:
  SwayChatDesktop(std::unique_ptr<ChatDesktop> x, std::string sway_socket, std::shared_ptr<NativeSide> side);

  std::vector<ClientWindow> ClientWindows() override;
  WindowHandle ActiveWindow() override;

 protected:
  bool IsNativeWindow(WindowHandle window) override;
  bool ActivateNative(WindowHandle window) override;
  bool WaitUntilNativeActive(WindowHandle window, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  // sway's own word on the focus.
  bool NativeInFront(WindowHandle window) override;
  // Through the virtual keyboard, which says itself whether Control is held.
  bool NativeKey(std::uint32_t key, bool down, bool with_control) override;
  // The virtual keyboard, made once and waited for until sway lists it among its keyboards.
  bool KeysReady() override;

 private:
  std::optional<SwayTree> Tree();

  std::string sway_socket_;
  bool keyboard_ = false;  // made and taken by sway
};

}  // namespace lq::platform::wlroots
