#pragma once
// The clipboard of GNOME's Wayland session: the X CLIPBOARD, whose owner this program stays.
// mutter hands it to Wayland programs: a native chat's paste is mutter asking the X owner for the
// text on that chat's behalf, so the proof of a native chat's paste is a fetch by mutter's own X
// client after the key. mutter also keeps a copy of every new text at once, on its own; a paste
// is only counted once that copy was taken, so the copy is never taken for the paste.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/platform/chat_desktop.h"

namespace lq::platform::gnome {

class GnomeClipboard : public ChatClipboard {
 public:
  // `x` the X clipboard's owner; `bridge` a window of mutter's own X client (its window manager's
  // check window), which names that client to the owner.
  GnomeClipboard(std::unique_ptr<ChatClipboard> x, WindowHandle bridge);

  std::optional<std::string> Text(std::stop_token stop) override { return x_->Text(std::move(stop)); }
  bool SetText(const std::string& text) override;
  std::optional<ClipboardContents> Keep(std::stop_token stop) override { return x_->Keep(std::move(stop)); }
  bool Restore(const ClipboardContents& contents) override { return x_->Restore(contents); }
  std::uint64_t FetchMark() override { return x_->FetchMark(); }
  std::uint64_t Requests() override { return x_->Requests(); }
  bool WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  bool AskedSince(std::uint64_t mark, WindowHandle chat) override;

 private:
  // The X client that fetches for `chat`: mutter's for a native chat, the chat's own for an X one.
  WindowHandle FetcherOf(WindowHandle chat) const;

  std::unique_ptr<ChatClipboard> x_;
  WindowHandle bridge_;
  std::mutex mutex_;
  std::uint64_t mark_at_set_ = 0;  // the fetches before the text last set
};

// A window of the X window manager's own client (_NET_SUPPORTING_WM_CHECK's); kNoWindow when
// there is no display or no such window.
WindowHandle ManagerCheckWindow();

}  // namespace lq::platform::gnome
