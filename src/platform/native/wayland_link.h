#pragma once
// A Wayland connection of the program's own to the compositor, with no window: what it offers
// (the globals), keys pressed through a virtual keyboard (zwp_virtual_keyboard_v1, wlroots) or
// KWin's fake input (org_kde_kwin_fake_input), and the clipboard set through data-control
// (zwlr_data_control_manager_v1), and the seat's input as the compositor reports it
// (ext_idle_notify_v1, or org_kde_kwin_idle where that is missing: KWin 5, sway before its
// wlroots had the former). A thread of its own handles the compositor's events, so the text
// offered is served whenever a program asks for it, also while the caller waits, and every such
// request (`send`) is counted: the paste's proof.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/wayland_clipboard.h"

struct wl_display;

namespace lq::platform::native {

// The globals of the compositor this program may use.
struct WaylandGlobals {
  bool seat = false;
  bool data_control = false;      // zwlr_data_control_manager_v1
  bool virtual_keyboard = false;  // zwp_virtual_keyboard_manager_v1
  // org_kde_kwin_fake_input with keys (version 4): KWin offers it only to a program whose
  // installed desktop entry names it in X-KDE-Wayland-Interfaces.
  bool fake_input = false;
};

// The input of the seat that this link's own keys did not make, as far as it has been watched.
// `counted`: how many came while counting was on (only differences count).
struct ForeignInput {
  bool watched = false;                        // the compositor reports it, the link is not broken
  std::chrono::steady_clock::time_point last;  // when the latest came (the epoch: none yet)
  std::uint64_t counted = 0;
};

class WaylandLink {
 public:
  // Connects to $WAYLAND_DISPLAY; nullptr when there is none or it does not answer.
  static std::unique_ptr<WaylandLink> Connect();
  ~WaylandLink();
  WaylandLink(const WaylandLink&) = delete;
  WaylandLink& operator=(const WaylandLink&) = delete;

  const WaylandGlobals& Globals() const { return globals_; }

  // Makes the virtual keyboard with a US keymap once (at once when made before); whether it is.
  bool MakeKeyboard();
  // A key (Linux input code) pressed or let go, then the modifiers in force with it, and a
  // round trip: the compositor has handled it on return. Whether it did in time.
  bool Key(std::uint32_t code, bool down, bool control_held);
  // A key (Linux input code) pressed or let go through KWin's fake input, as on a keyboard of
  // the seat (KWin keeps the modifiers), and a round trip. Whether it did in time.
  bool FakeKey(std::uint32_t code, bool down);

  // Has the compositor report every input of the seat after the shortest of pauses (a few ms)
  // from now until StopWatchingInput; whether it does. An input during one of this link's own
  // keys (from the key's request to the answer of the round trip after it) is the key's own:
  // the compositor reports it before that answer, since it handles requests in order and
  // sends its events on this connection in order. Every other input is someone else's: a
  // device's, another program's (wtype, a remote desktop), a compositor key binding's.
  bool WatchInput();
  void StopWatchingInput();
  // Whether input that came from now on is counted in ForeignInput's `counted`.
  void CountInput(bool on);
  // What came so far, every event the compositor sent before the call taken in.
  ForeignInput Input();

  // Offers `clip` as the clipboard's content through data-control; whether it is offered.
  bool Offer(const WaylandClip& clip);
  // Empties the clipboard; whether it did.
  bool Clear();
  // What the clipboard holds, read through this link (a connection of its own would make the
  // compositor look the program up again); not read when the owner did not hand it over within
  // `timeout` or `stop` was requested.
  WaylandClipboardLook Read(std::chrono::milliseconds timeout, std::stop_token stop);
  // Whether what the clipboard holds is still the last offer of this link's.
  bool Owns();
  // How many times a program asked for the offered content so far.
  std::uint64_t Sends();
  // Waits until a program asks for the offered content after `mark` sends; false after
  // `timeout` or once `stop` is requested.
  bool WaitForSendAfter(std::uint64_t mark, std::chrono::milliseconds timeout, std::stop_token stop);
  // How many times what the clipboard holds changed so far (by any program, this one too).
  std::uint64_t Selections();
  // Waits until it changes after `mark` changes; false after `timeout` or once `stop` is requested.
  bool WaitForSelectionAfter(std::uint64_t mark, std::chrono::milliseconds timeout, std::stop_token stop);
  // Waits until the compositor has handled every request made so far; false after `timeout`.
  bool Sync(std::chrono::milliseconds timeout);

  struct Objects;  // the protocol objects, for the event handlers

 private:
  WaylandLink() = default;
  void Run(std::stop_token stop);
  // Whether one of the link's own keys is under way.
  void OwnKey(bool under_way);
  // Waits until the count `count` of the objects has passed `mark` (or the link broke).
  bool WaitPast(std::uint64_t Objects::*count, std::uint64_t mark, std::chrono::milliseconds timeout,
                std::stop_token stop);

  wl_display* display_ = nullptr;
  WaylandGlobals globals_;
  std::unique_ptr<Objects> objects_;
  std::mutex dispatch_;  // held while events are handled and while a proxy gets its listener
  std::jthread thread_;
  int wake_ = -1;  // an eventfd that ends the thread's wait
};

}  // namespace lq::platform::native
