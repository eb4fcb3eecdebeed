#include "platform/native/native_clipboard.h"

#include "platform/native/native_handles.h"
#include "platform/wayland_clipboard.h"

namespace lq::platform::native {

namespace {
constexpr const char* kTextType = "text/plain;charset=utf-8";
constexpr auto kClipboardRead = std::chrono::milliseconds(2000);
// How long Xwayland's window manager may take to hand a text copied on X over to Wayland.
constexpr auto kHandOver = std::chrono::milliseconds(1000);
}  // namespace

NativeClipboard::NativeClipboard(std::unique_ptr<ChatClipboard> x, bool x_present,
                                 std::shared_ptr<NativeSide> side)
    : x_(std::move(x)), x_present_(x_present), side_(std::move(side)) {}

// The Wayland clipboard is the session's own: X sees it only as Xwayland's window manager hands
// it over, which it may not have done yet. X's is read where the Wayland side holds no text.
std::optional<std::string> NativeClipboard::Text(std::stop_token stop) {
  const WaylandClipboardLook look = side_->link->Read(kClipboardRead, stop);
  if (look.read && look.clip && look.clip->type.rfind("text/plain", 0) == 0) return look.clip->content;
  if (x_present_) return x_->Text(std::move(stop));
  if (!look.read) return std::nullopt;
  return std::string();
}

bool NativeClipboard::SetText(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    text_ = text;
    text_offered_ = false;
  }
  if (x_present_) {
    // Xwayland's window manager hands the Wayland side's content on to X programs: an offer
    // made for a native chat, still in force, would reach the next X chat in place of this
    // text, through the manager and not from the X owner.
    if (side_->link->Owns()) side_->link->Clear();
    // With an X window in front the manager hands this text over too, a moment later: an offer
    // for a native chat waits for that, or the handing over would take its place.
    const bool x_in_front = side_->x_window_in_front && side_->x_window_in_front();
    {
      std::lock_guard lock(mutex_);
      selections_at_set_ = side_->link->Selections();
      handed_over_ = !x_in_front;
    }
    return x_->SetText(text);
  }
  const bool offered = side_->link->Offer({kTextType, text});
  std::lock_guard lock(mutex_);
  text_offered_ = offered;
  return offered;
}

bool NativeClipboard::WaitUntilTakenIn(WindowHandle chat, std::chrono::milliseconds timeout,
                                       std::stop_token stop) {
  std::uint64_t mark = 0;
  bool handed_over = true;
  {
    std::lock_guard lock(mutex_);
    chat_ = chat;
    mark = selections_at_set_;
    handed_over = handed_over_;
  }
  if (!IsNativeHandle(chat)) return x_->WaitUntilTakenIn(chat, timeout, std::move(stop));
  if (!handed_over) side_->link->WaitForSelectionAfter(mark, kHandOver, stop);
  if (stop.stop_requested()) return false;
  return OfferForNativeChat();
}

// A native chat pastes what the Wayland side holds: the text goes there as well. Xwayland's
// window manager hands what an X program copies over to the Wayland side once it has asked the
// X owner for it, which may come after this offer and take its place: the offer is made again
// just before the key wherever that happened.
bool NativeClipboard::OfferForNativeChat() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (text_offered_ && side_->link->Owns()) return true;
    text = text_;
  }
  const bool offered = side_->link->Offer({kTextType, text});
  {
    std::lock_guard lock(side_->mutex);
    side_->offered = true;
  }
  std::lock_guard lock(mutex_);
  text_offered_ = offered;
  return offered;
}

std::uint64_t NativeClipboard::FetchMark() {
  WindowHandle chat = kNoWindow;
  {
    std::lock_guard lock(mutex_);
    chat = chat_;
  }
  if (IsNativeHandle(chat)) OfferForNativeChat();
  sends_at_mark_ = side_->link->Sends();
  return x_->FetchMark();
}

std::uint64_t NativeClipboard::Requests() { return x_->Requests() + side_->link->Sends(); }

bool NativeClipboard::WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat,
                                            std::chrono::milliseconds timeout, std::stop_token stop) {
  if (!IsNativeHandle(chat)) return x_->WaitUntilFetchedAfter(mark, chat, timeout, std::move(stop));
  return side_->link->WaitForSendAfter(sends_at_mark_, timeout, std::move(stop));
}

bool NativeClipboard::AskedSince(std::uint64_t mark, WindowHandle chat) {
  if (!IsNativeHandle(chat)) return x_->AskedSince(mark, chat);
  return side_->link->Sends() > sends_at_mark_;
}

}  // namespace lq::platform::native
