#pragma once
// The desktop of KWin's Wayland session: the Xwayland windows as the X desktop reaches them,
// and beside them KWin's native Wayland windows, reached by KWin's own means: a script over
// D-Bus lists them, makes one active and says which window is in front before every key; keys
// go through KWin's fake input (org_kde_kwin_fake_input). Without Xwayland the Wayland
// clipboard the user had is kept before a send and given back after it (with it, the X
// desktop of KWin's session does that).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kwin/kwin_questions.h"
#include "platform/kwin/kwin_windows.h"
#include "platform/native/native_desktop.h"

namespace lq::platform::kwin {

class KwinNativeDesktop : public native::NativeDesktop {
 public:
  // `x_present`: whether `x` reaches Xwayland's windows; `questions`: KWin's script that answers.
  KwinNativeDesktop(std::unique_ptr<ChatDesktop> x, bool x_present, std::shared_ptr<native::NativeSide> side,
                    std::shared_ptr<KwinQuestions> questions);

  std::vector<ClientWindow> ClientWindows() override;
  WindowHandle ActiveWindow() override;

 protected:
  bool IsNativeWindow(WindowHandle window) override;
  bool ActivateNative(WindowHandle window) override;
  bool WaitUntilNativeActive(WindowHandle window, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  // KWin's own word on the window in front.
  bool NativeInFront(WindowHandle window) override;
  // Through KWin's fake input, which keeps Control in force for the keys after it by itself.
  bool NativeKey(std::uint32_t key, bool down, bool with_control) override;

 private:
  // KWin's windows, asked now; nullopt when KWin did not answer.
  std::optional<KwinWindows> Windows(std::stop_token stop = {});
  // The handle of one of KWin's windows: its X id, or a native handle of its own number.
  WindowHandle HandleOf(const KwinWindow& window);

  bool x_present_;
  std::shared_ptr<KwinQuestions> questions_;
  KwinNumbers numbers_;
};

}  // namespace lq::platform::kwin
