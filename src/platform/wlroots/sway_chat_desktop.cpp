#include "platform/wlroots/sway_chat_desktop.h"

#include <algorithm>
#include <vector>

#include "platform/native/native_handles.h"
#include "platform/native/wait_until.h"
#include "platform/wlroots/sway_ipc.h"

namespace lq::platform::wlroots {

using native::IsNativeHandle;
using native::NativeHandle;
using native::WaitUntil;

namespace {
// Linux input codes of the keys a send presses.
constexpr std::uint32_t kLeftCtrl = 29;
constexpr std::uint32_t kV = 47;
constexpr std::uint32_t kEnter = 28;
// How long sway may take to list a new virtual keyboard among its devices.
constexpr auto kKeyboardTaken = std::chrono::milliseconds(5000);
constexpr auto kClipboardRead = std::chrono::milliseconds(1000);

}  // namespace

SwayChatDesktop::SwayChatDesktop(std::unique_ptr<ChatDesktop> x, std::string sway_socket,
                                 std::shared_ptr<NativeSide> side)
    : DesktopInFront(std::move(x)), sway_socket_(std::move(sway_socket)), side_(std::move(side)) {}

std::optional<SwayTree> SwayChatDesktop::Tree() { return AskSwayTree(sway_socket_); }

bool SwayChatDesktop::Focused(std::int64_t con_id) {
  const std::optional<SwayTree> tree = Tree();
  return tree && tree->focused == con_id;
}

// Native windows are reached whatever X lacks; the X windows still only where X has all it needs.
DesktopLack SwayChatDesktop::Lack() { return DesktopLack::Reachable; }

std::vector<ClientWindow> SwayChatDesktop::ClientWindows() {
  std::vector<ClientWindow> windows;
  if (x_->Lack() != DesktopLack::NoDisplay) windows = x_->ClientWindows();
  const std::optional<SwayTree> tree = Tree();
  if (!tree) return windows;
  for (const SwayWindow& view : tree->windows) {
    if (!view.Native()) continue;  // X lists it
    const std::optional<WindowHandle> handle = NativeHandle(view.con_id);
    if (!handle) continue;
    windows.push_back({*handle, view.title, view.app_id, view.app_id, true});
  }
  return windows;
}

bool SwayChatDesktop::IsWindow(WindowHandle window) {
  if (!IsNativeHandle(window)) return x_->IsWindow(window);
  const std::optional<SwayTree> tree = Tree();
  return tree && std::any_of(tree->windows.begin(), tree->windows.end(), [&](const SwayWindow& view) {
           return view.Native() && view.con_id == native::NativeNumber(window);
         });
}

WindowHandle SwayChatDesktop::ActiveWindow() {
  const std::optional<SwayTree> tree = Tree();
  if (!tree) return x_->ActiveWindow();
  for (const SwayWindow& view : tree->windows) {
    if (!view.focused) continue;
    if (!view.Native()) return *view.x_id;
    return NativeHandle(view.con_id).value_or(kNoWindow);
  }
  return kNoWindow;
}

bool SwayChatDesktop::RequestActivation(WindowHandle window) {
  if (!IsNativeHandle(window)) return x_->RequestActivation(window);
  return RunSwayCommand(sway_socket_, "[con_id=" + std::to_string(native::NativeNumber(window)) + "] focus");
}

bool SwayChatDesktop::WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout,
                                      std::stop_token stop) {
  if (!IsNativeHandle(window)) return x_->WaitUntilActive(window, timeout, std::move(stop));
  bool gone = false;
  const bool active = WaitUntil(
      [&] {
        const std::optional<SwayTree> tree = Tree();
        if (!tree) return false;
        gone = std::none_of(tree->windows.begin(), tree->windows.end(), [&](const SwayWindow& view) {
          return view.con_id == native::NativeNumber(window);
        });
        return gone || tree->focused == native::NativeNumber(window);
      },
      timeout, stop);
  return active && !gone;
}

bool SwayChatDesktop::MarkedInstead(WindowHandle window) {
  return IsNativeHandle(window) ? false : x_->MarkedInstead(window);
}

bool SwayChatDesktop::KeyboardReady() {
  if (keyboard_) return true;
  const std::optional<int> before = SwayKeyboards(sway_socket_);
  if (!before || !side_->link->MakeKeyboard()) return false;
  // sway takes a new keyboard in as a device of its seat; a key pressed before that is lost.
  keyboard_ = WaitUntil(
      [&] {
        const std::optional<int> now = SwayKeyboards(sway_socket_);
        return now && *now > *before;
      },
      kKeyboardTaken, {});
  return keyboard_;
}

KeyResult SwayChatDesktop::PressKeys(WindowHandle window, KeyChord chord,
                                     std::chrono::steady_clock::time_point user_quiet_since) {
  if (!IsNativeHandle(window)) return x_->PressKeys(window, chord, user_quiet_since);
  std::lock_guard lock(keys_);
  if (!KeyboardReady()) return KeyResult::NoKey;
  // Control goes down first where the chord has it, so it is in force with every key after it.
  const bool with_control = chord != KeyChord::Return;
  std::vector<std::uint32_t> keys;
  if (with_control) keys.push_back(kLeftCtrl);
  keys.push_back(chord == KeyChord::CtrlV ? kV : kEnter);
  std::vector<std::uint32_t> down;
  KeyResult result = KeyResult::Pressed;
  for (std::uint32_t key : keys) {
    // sway's own word on the focus, just before each key goes down.
    if (!Focused(native::NativeNumber(window))) {
      result = KeyResult::NotFocused;
      break;
    }
    if (x_->LastUserInput() > user_quiet_since) {
      result = KeyResult::UserActive;
      break;
    }
    if (!side_->link->Key(key, true, with_control)) {
      result = KeyResult::NotFocused;
      break;
    }
    down.push_back(key);
  }
  // Every key that went down goes up, the last first; Control is in force until its own key is up.
  for (auto key = down.rbegin(); key != down.rend(); ++key)
    side_->link->Key(*key, false, with_control && *key != kLeftCtrl);
  return result;
}

// A native program answers no question of X's.
bool SwayChatDesktop::RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) {
  return IsNativeHandle(window) ? false : x_->RoundTrip(window, timeout);
}

void SwayChatDesktop::LetKeysSettle(WindowHandle window, std::chrono::milliseconds timeout) {
  if (!IsNativeHandle(window)) x_->LetKeysSettle(window, timeout);
}

void SwayChatDesktop::KeepUserSide(std::stop_token stop) {
  x_->KeepUserSide(stop);
  // The keyboard is made as the send begins, so sway has taken it well before the first key.
  {
    std::lock_guard lock(keys_);
    KeyboardReady();
  }
  {
    std::lock_guard lock(side_->mutex);
    side_->offered = false;
  }
  kept_ = ReadWaylandClipboard(kClipboardRead, stop);
}

void SwayChatDesktop::GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                                       std::stop_token stop) {
  x_->GiveUserSideBack(last_chat, x_text, stop);
  bool offered = false;
  {
    std::lock_guard lock(side_->mutex);
    offered = side_->offered;
    side_->offered = false;
  }
  // Only a clipboard this send changed on the Wayland side, and one that was read before.
  if (!offered || !kept_.read) return;
  if (kept_.clip)
    side_->link->Offer(*kept_.clip);
  else
    side_->link->Clear();
}

}  // namespace lq::platform::wlroots
