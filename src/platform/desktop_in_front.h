#pragma once
// A desktop that passes every call on to another one: what a desktop adding means of its own
// (a compositor's, the program's own windows on Wayland) derives from, overriding only what it
// changes, so no call it leaves alone is lost on the way.
#include <memory>
#include <utility>

#include "core/platform/chat_desktop.h"

namespace lq::platform {

class DesktopInFront : public ChatDesktop {
 public:
  explicit DesktopInFront(std::unique_ptr<ChatDesktop> inner) : x_(std::move(inner)) {}

  DesktopLack Lack() override { return x_->Lack(); }
  std::vector<ClientWindow> ClientWindows() override { return x_->ClientWindows(); }
  bool IsWindow(WindowHandle window) override { return x_->IsWindow(window); }
  WindowHandle ActiveWindow() override { return x_->ActiveWindow(); }
  bool RequestActivation(WindowHandle window) override { return x_->RequestActivation(window); }
  bool WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout,
                       std::stop_token stop) override {
    return x_->WaitUntilActive(window, timeout, std::move(stop));
  }
  bool MarkedInstead(WindowHandle window) override { return x_->MarkedInstead(window); }
  bool ActivationHeldBack() override { return x_->ActivationHeldBack(); }
  KeyResult PressKeys(WindowHandle window, KeyChord chord,
                      std::chrono::steady_clock::time_point user_quiet_since) override {
    return x_->PressKeys(window, chord, user_quiet_since);
  }
  std::chrono::steady_clock::time_point LastUserInput() override { return x_->LastUserInput(); }
  std::uint64_t UserKeys() override { return x_->UserKeys(); }
  bool KeyboardBusy() override { return x_->KeyboardBusy(); }
  bool KeysArrive(std::stop_token stop) override { return x_->KeysArrive(std::move(stop)); }
  InputView FocusedInput(WindowHandle window) override { return x_->FocusedInput(window); }
  bool RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) override {
    return x_->RoundTrip(window, timeout);
  }
  void LetKeysSettle(WindowHandle window, std::chrono::milliseconds timeout) override {
    x_->LetKeysSettle(window, timeout);
  }
  void KeepUserSide(std::stop_token stop) override { x_->KeepUserSide(std::move(stop)); }
  void GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                        std::stop_token stop) override {
    x_->GiveUserSideBack(last_chat, x_text, std::move(stop));
  }

 protected:
  std::unique_ptr<ChatDesktop> x_;  // the desktop passed on to
};

}  // namespace lq::platform
