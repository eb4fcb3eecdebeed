#pragma once
// The clipboard of a Wayland session whose native windows are reached (sway, KWin): the X
// CLIPBOARD for the chats under Xwayland, as the X clipboard owner serves and watches it, and
// for a native chat the same text offered on the Wayland side through data-control, where the
// paste is proven by the offer's `send` request after the key (it tells that a program read
// the offer, not which one).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "core/platform/chat_desktop.h"
#include "platform/native/wayland_link.h"

namespace lq::platform::native {

// What the desktop and the clipboard of such a session share: the connection, whether a send
// put a text on the Wayland clipboard for a native chat, and the compositor's word on whether
// an Xwayland window is in front.
struct NativeSide {
  std::unique_ptr<WaylandLink> link;
  std::function<bool()> x_window_in_front;
  std::mutex mutex;
  bool offered = false;  // since the user's side was kept
};

class NativeClipboard : public ChatClipboard {
 public:
  // `x` serves the X side; `x_present` says whether there is one (Xwayland runs).
  NativeClipboard(std::unique_ptr<ChatClipboard> x, bool x_present, std::shared_ptr<NativeSide> side);

  std::optional<std::string> Text(std::stop_token stop) override;
  bool SetText(const std::string& text) override;
  std::uint64_t FetchMark() override;
  std::uint64_t Requests() override;
  bool WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  bool AskedSince(std::uint64_t mark, WindowHandle chat) override;

 private:
  bool OfferForNativeChat();

  std::unique_ptr<ChatClipboard> x_;
  bool x_present_;
  std::shared_ptr<NativeSide> side_;
  std::mutex mutex_;
  std::string text_;                     // the text last set
  bool text_offered_ = false;            // and offered on the Wayland side
  WindowHandle chat_ = kNoWindow;        // the chat the text was last made ready for
  std::uint64_t selections_at_set_ = 0;  // the Wayland clipboard's changes as the text was set
  bool handed_over_ = true;              // whether no hand-over from X is to come
  std::atomic<std::uint64_t> sends_at_mark_{0};
};

}  // namespace lq::platform::native
