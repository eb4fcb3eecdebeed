#include "platform/native/native_desktop.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "platform/native/native_handles.h"
#include "platform/unreachable_desktop.h"

namespace lq::platform::native {

namespace {
// Linux input codes of the other keys a send presses.
constexpr std::uint32_t kV = 47;
constexpr std::uint32_t kEnter = 28;
constexpr auto kClipboardRead = std::chrono::milliseconds(1000);
// How long a native program may take from reading a paste's text to having it in its input: a
// browser's page gets the text from the browser's process a while after the read, and a Return
// before that sends an empty input. Wayland has no round trip with another client to wait for.
constexpr auto kPasteTakenIn = std::chrono::milliseconds(500);
}  // namespace

NativeDesktop::NativeDesktop(std::unique_ptr<ChatDesktop> x, std::shared_ptr<NativeSide> side,
                             bool keeps_wayland_clipboard)
    : DesktopInFront(std::move(x)),
      side_(std::move(side)),
      keeps_wayland_clipboard_(keeps_wayland_clipboard) {}

// Native windows are reached whatever X lacks; the X windows still only where X has all it needs.
DesktopLack NativeDesktop::Lack() { return DesktopLack::Reachable; }

bool NativeDesktop::IsWindow(WindowHandle window) {
  return IsNativeHandle(window) ? IsNativeWindow(window) : x_->IsWindow(window);
}

bool NativeDesktop::RequestActivation(WindowHandle window) {
  CountInput(false);
  if (!IsNativeHandle(window)) return x_->RequestActivation(window);
  {
    // The user went to work elsewhere, and when they are done cannot be told: their window stays.
    std::lock_guard lock(taken_mutex_);
    if (taken_.count(window) != 0) return false;
  }
  return ActivateNative(window);
}

bool NativeDesktop::WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout,
                                    std::stop_token stop) {
  if (!IsNativeHandle(window)) return x_->WaitUntilActive(window, timeout, std::move(stop));
  if (!WaitUntilNativeActive(window, timeout, std::move(stop))) return false;
  // From now on the user's input may go into the window: UserKeys counts it.
  CountInput(true);
  return true;
}

bool NativeDesktop::MarkedInstead(WindowHandle window) {
  return IsNativeHandle(window) ? false : x_->MarkedInstead(window);
}

// X's word and the compositor's: the input of the user's native windows comes only through
// the latter, their keys in an Xwayland window through both.
std::chrono::steady_clock::time_point NativeDesktop::LastUserInput() {
  auto last = x_->LastUserInput();
  if (!input_watched_) return last;
  last = std::max(last, side_->link->Input().last);
  std::lock_guard lock(taken_mutex_);
  return std::max(last, focus_taken_at_);
}

// The compositor tells input from after a pause, never a key from a pointer's move: every
// input of the user's while a native chat the send made active was in front counts as a key.
// A chat they only moved the pointer over gets no text then, which is the lesser harm: one
// they typed into never gets the send's text glued to their letters.
std::uint64_t NativeDesktop::UserKeys() {
  const std::uint64_t x = x_->UserKeys();
  return input_watched_ ? x + side_->link->Input().counted : x;
}

void NativeDesktop::CountInput(bool on) {
  if (input_watched_) side_->link->CountInput(on);
}

KeyResult NativeDesktop::FocusTakenFrom(WindowHandle window) {
  CountInput(false);
  std::lock_guard lock(taken_mutex_);
  if (!input_watched_) {
    taken_.insert(window);
    return KeyResult::FocusTaken;
  }
  // The user's click may have come during a key of the send's, or been a key binding of the
  // compositor's: the moment it was found counts as their input.
  focus_taken_at_ = std::chrono::steady_clock::now();
  return KeyResult::NotFocused;
}

KeyResult NativeDesktop::PressKeys(WindowHandle window, KeyChord chord,
                                   std::chrono::steady_clock::time_point user_quiet_since) {
  if (!IsNativeHandle(window)) {
    // The user's keys in a native window of theirs are not X's to see.
    if (input_watched_ && LastUserInput() > user_quiet_since) return KeyResult::UserActive;
    return x_->PressKeys(window, chord, user_quiet_since);
  }
  std::lock_guard lock(keys_);
  if (chord == KeyChord::Return && window == pasted_into_)
    std::this_thread::sleep_until(pasted_at_ + kPasteTakenIn);
  if (!KeysReady()) return KeyResult::NoKey;
  // Control goes down first where the chord has it, so it is in force with every key after it.
  const bool with_control = chord != KeyChord::Return;
  std::vector<std::uint32_t> keys;
  if (with_control) keys.push_back(kLeftCtrl);
  keys.push_back(chord == KeyChord::CtrlV ? kV : kEnter);
  std::vector<std::uint32_t> down;
  KeyResult result = KeyResult::Pressed;
  for (std::uint32_t key : keys) {
    if (!NativeInFront(window)) {
      result = FocusTakenFrom(window);
      break;
    }
    if (LastUserInput() > user_quiet_since) {
      result = KeyResult::UserActive;
      break;
    }
    if (!NativeKey(key, true, with_control)) {
      result = KeyResult::NotFocused;
      break;
    }
    down.push_back(key);
  }
  // Every key that went down goes up, the last first; Control is in force until its own key is up.
  for (auto key = down.rbegin(); key != down.rend(); ++key)
    NativeKey(*key, false, with_control && *key != kLeftCtrl);
  if (chord == KeyChord::CtrlV && result == KeyResult::Pressed) {
    pasted_into_ = window;
    pasted_at_ = std::chrono::steady_clock::now();
  }
  return result;
}

// A native program answers no question of X's.
bool NativeDesktop::RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) {
  return IsNativeHandle(window) ? false : x_->RoundTrip(window, timeout);
}

void NativeDesktop::LetKeysSettle(WindowHandle window, std::chrono::milliseconds timeout) {
  if (!IsNativeHandle(window)) x_->LetKeysSettle(window, timeout);
}

void NativeDesktop::KeepUserSide(std::stop_token stop) {
  x_->KeepUserSide(stop);
  // The keys are made ready as the send begins, well before the first one.
  {
    std::lock_guard lock(keys_);
    KeysReady();
  }
  {
    std::lock_guard lock(side_->mutex);
    side_->offered = false;
  }
  {
    std::lock_guard lock(taken_mutex_);
    taken_.clear();
    focus_taken_at_ = {};
  }
  input_watched_ = side_->link && side_->link->WatchInput();
  if (keeps_wayland_clipboard_) kept_ = side_->link->Read(kClipboardRead, stop);
}

void NativeDesktop::GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                                     std::stop_token stop) {
  if (input_watched_.exchange(false)) side_->link->StopWatchingInput();
  x_->GiveUserSideBack(last_chat, x_text, stop);
  bool offered = false;
  {
    std::lock_guard lock(side_->mutex);
    offered = side_->offered;
    side_->offered = false;
  }
  // Only a clipboard this send changed on the Wayland side, and one that was read before.
  if (!keeps_wayland_clipboard_ || !offered || !kept_.read) return;
  if (kept_.clip)
    side_->link->Offer(*kept_.clip);
  else
    side_->link->Clear();
}

bool InstallNativeDesktop(std::unique_ptr<ChatDesktop>& windows, std::unique_ptr<ChatClipboard>& clipboard,
                          DesktopLack lack, std::unique_ptr<WaylandLink> link,
                          std::function<bool()> x_window_in_front, const MakeNativeDesktop& make_desktop) {
  const bool x_present = windows && clipboard && windows->Lack() != DesktopLack::NoDisplay;
  if (lack == DesktopLack::Reachable) {
    auto side = std::make_shared<NativeSide>();
    side->link = std::move(link);
    side->x_window_in_front = std::move(x_window_in_front);
    if (!x_present) {
      windows = std::make_unique<UnreachableDesktop>();
      clipboard = std::make_unique<UnreachableClipboard>();
    }
    windows = make_desktop(std::move(windows), x_present, side);
    clipboard = std::make_unique<NativeClipboard>(std::move(clipboard), x_present, side);
    return true;
  }
  // Without Xwayland nothing at all is reached: the desktop says what the compositor lacks. With
  // it, X's own word on its windows stands.
  if (!x_present) {
    windows = std::make_unique<UnreachableDesktop>(lack);
    clipboard = std::make_unique<UnreachableClipboard>();
  }
  return false;
}

}  // namespace lq::platform::native
