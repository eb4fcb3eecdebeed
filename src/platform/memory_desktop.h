#pragma once
// A desktop held in memory for unit tests: client windows with titles and WM_CLASS, an active
// window, chats that paste what the clipboard holds on Ctrl+V and send it on Return, and a
// clipboard that counts who fetched its text. Tests build the windows they need, make them
// misbehave (never active, focus taken, closed, no paste) and read what each chat sent.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/chat_desktop.h"

namespace lq::platform {

class MemoryClipboard : public ChatClipboard {
 public:
  // The window of a clipboard manager's program (fetches every new text at once).
  static constexpr WindowHandle kManager = 0xFFFF0001;

  std::optional<std::string> Text(std::stop_token stop) override;
  bool SetText(const std::string& text) override;
  std::optional<ClipboardContents> Keep(std::stop_token stop) override;
  bool Restore(const ClipboardContents& contents) override;
  std::uint64_t FetchMark() override;
  std::uint64_t Requests() override;
  // Every chat in memory fetches for itself: none waits.
  bool WaitUntilTakenIn(WindowHandle, std::chrono::milliseconds, std::stop_token) override { return true; }
  bool WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat, std::chrono::milliseconds timeout,
                             std::stop_token stop) override;
  bool AskedSince(std::uint64_t mark, WindowHandle chat) override;

  // What a pasting program does: fetches the text from a window of its own. In memory every
  // window is a program of its own (its own X client).
  std::string Fetch(WindowHandle requestor);
  // A clipboard manager runs: every text set from now on is fetched at once.
  void SetManagerFetches(bool fetches);
  // From now on SetText fails (and leaves the clipboard as it is).
  void SetFailing(bool failing);
  // The clipboard holds data of another format only.
  void HoldNonText();
  // The owner of the user's text does not answer: reads give nothing.
  void SetUnreadable(bool unreadable);
  // The user's text belongs to a program that gives it piece by piece and never ends: a
  // read waits until it is stopped.
  void SetOwnerDrips(bool drips);
  // The user copied more than text: the clipboard also holds these forms, and its owner offers
  // the `lost` ones too but they cannot be kept. A text set later replaces them all.
  void HoldForms(std::vector<ClipboardTarget> forms, std::vector<LostTarget> lost = {});
  // The forms it holds now besides the text.
  std::vector<ClipboardTarget> HeldForms() const;
  // What the clipboard holds now (nullopt: no text), without a read.
  std::optional<std::string> Held() const;
  int SetCount() const;
  // How many reads wait on a dripping owner now.
  int WaitingReads() const;

 private:
  struct FetchRecord {
    std::uint64_t serial;
    std::uint64_t generation;
    WindowHandle requestor;
  };
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  std::optional<std::string> text_;
  std::vector<ClipboardTarget> forms_;
  std::vector<LostTarget> lost_;
  std::uint64_t generation_ = 0;
  std::uint64_t fetch_serial_ = 0;
  std::vector<FetchRecord> fetches_;
  bool manager_ = false;
  bool failing_ = false;
  bool drips_ = false;
  bool unreadable_ = false;
  int set_count_ = 0;
  int waiting_reads_ = 0;
};

class MemoryDesktop : public ChatDesktop {
 public:
  // A line a chat sent: what its input box held when Return (or Ctrl+Return) came.
  struct Sent {
    WindowHandle window;
    std::string text;
    KeyChord chord = KeyChord::Return;
    bool operator==(const Sent&) const = default;
  };
  // A chord that reached a window (the active one).
  struct Key {
    WindowHandle window;
    KeyChord chord;
    bool operator==(const Key&) const = default;
  };

  // Chats paste from this clipboard (when given).
  explicit MemoryDesktop(MemoryClipboard* clipboard = nullptr);

  // A new client window, listed after those made before it. `instance` "" takes the class.
  WindowHandle AddWindow(std::string class_name, std::string title, std::string instance = {},
                         bool normal = true);
  void Close(WindowHandle window);
  void SetTitle(WindowHandle window, std::string title);
  // The user activates a window (kNoWindow: none is active).
  void Activate(WindowHandle window);
  // A window the manager never makes active (default: it becomes active when asked).
  void SetNeverActive(WindowHandle window, bool never);
  // A window the manager only marks as wanting attention when asked to make it active.
  void SetMarkedInstead(WindowHandle window, bool marked);
  // The manager makes no window active at all (GNOME Shell's overview shows), and says so.
  void SetActivationHeldBack(bool held);
  // Whether Ctrl+V in the window fetches the clipboard (default yes).
  void SetPastes(WindowHandle window, bool pastes);
  // A window whose program gets to Ctrl+V late (a loaded machine): it fetches the clipboard
  // only when it handles its next event, a round trip or another key.
  void SetPastesLate(WindowHandle window, bool late);
  // How the window's program shows its input on the accessibility bus (default: as it is).
  struct InputPlay {
    bool exposed = true;
    // A pasted text shows in the input only once the input has been read this many times more
    // (a browser hands the paste on to another process); a Return before that sends what the
    // input shows.
    int shows_after_reads = 0;
    // A paste opens a bar in the window holding the text, the focus on its button; a Return
    // answers it (the text goes where the bar says, not into the chat).
    bool prompt_on_paste = false;
    // Return starts a new line in the input instead of sending it.
    bool return_breaks_line = false;
    // After a paste the focus passes over the window's log (no input) for this many reads
    // before it lands on the input or the prompt; -1: it rests on the log, where a paste goes
    // nowhere.
    int log_reads = 0;
    // Its program is too busy to answer a read of its input.
    bool busy = false;
  };
  void SetInputPlay(WindowHandle window, InputPlay play);
  // Text in the window's input that the send did not put there (the user's, or a key gone wrong).
  void TypeInto(WindowHandle window, const std::string& text);
  // The texts a Return let through a window's paste prompt.
  std::vector<std::string> PromptsAnswered() const;
  InputView FocusedInput(WindowHandle window) override;
  void SetLack(DesktopLack lack);
  // Keys pressed from now on are held back by the desktop (KeysArrive says so; none is sent).
  void HoldKeysBack(bool held) { keys_held_back_ = held; }
  // A keyboard without these keys: every press fails.
  void SetNoKeys(bool none);
  // Runs after each chord a window took, outside the desktop's lock: a test takes the focus
  // away or closes the chat there.
  void SetKeyHook(std::function<void(const Key&)> hook);
  // Runs as a window's activation is asked for, before the request takes effect and outside
  // the desktop's lock: a test's user clicks elsewhere at that moment there. When it returns
  // false the request loses to that click (the manager obeys the later of the two) and the
  // window does not become active.
  void SetActivationHook(std::function<bool(WindowHandle)> hook);
  // How many callers wait for a window to become active now, and a wait for at least `count`
  // of them (at most `limit`); whether they do.
  // Runs as a round trip through a window's program is asked for, outside the desktop's lock: a
  // test moves the focus there (after the chat became active, before Ctrl+V).
  void SetRoundTripHook(std::function<void(WindowHandle)> hook);
  int WaitingForActive() const;
  bool WaitForWaitingForActive(int count, std::chrono::milliseconds limit) const;

  std::vector<Sent> SentLines() const;
  std::vector<Key> Keys() const;
  std::string InputOf(WindowHandle window) const;
  int ActivationRequests() const;

  DesktopLack Lack() override;
  std::vector<ClientWindow> ClientWindows() override;
  bool IsWindow(WindowHandle window) override;
  WindowHandle ActiveWindow() override;
  bool RequestActivation(WindowHandle window) override;
  bool WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout, std::stop_token stop) override;
  bool MarkedInstead(WindowHandle window) override;
  bool ActivationHeldBack() override;
  KeyResult PressKeys(WindowHandle window, KeyChord chord,
                      std::chrono::steady_clock::time_point user_quiet_since) override;
  std::chrono::steady_clock::time_point LastUserInput() override;
  bool KeyboardBusy() override;
  bool RoundTrip(WindowHandle window, std::chrono::milliseconds timeout) override;
  // The user presses a key now (it goes nowhere); the user holds a modifier down, or not.
  void UserInputNow();
  // The user types `letters` now: they go into the active window's input, as keys do.
  void UserTypes(const std::string& letters);
  std::uint64_t UserKeys() override;
  // The chord's Control does not hold from now on: a Ctrl+V is let go before its V (`stray`
  // false) or its V goes in as a plain "v" (`stray` true).
  void LoseControl(bool lose, bool stray = false);
  void SetModifierHeld(bool held);
  bool KeysArrive(std::stop_token stop) override { return !keys_held_back_ && !stop.stop_requested(); }

 private:
  struct Window {
    ClientWindow client;
    std::string input;
    bool never_active = false;
    bool marked_instead = false;  // the manager marks it rather than activating it
    bool marked = false;          // marked since the last request
    bool pastes = true;
    bool pastes_late = false;
    bool paste_pending = false;  // a Ctrl+V its program has not yet got to
    InputPlay play;
    std::string landing;  // a paste fetched, not yet in the input
    int reads_to_land = 0;
    int log_reads_left = 0;             // reads still to find the focus on the log
    std::optional<std::string> prompt;  // a paste prompt open, holding its text
  };
  // What a paste fetched goes to: the input, on its way there, or a prompt.
  void TakePasteLocked(Window& window, std::string text);
  // The window's program gets to a Ctrl+V it had not yet handled.
  void CatchUpLocked(Window& window);

  MemoryClipboard* clipboard_;
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  std::map<WindowHandle, Window> windows_;
  std::vector<WindowHandle> order_;
  WindowHandle next_handle_ = 0x1000;
  WindowHandle active_ = kNoWindow;
  bool activation_held_back_ = false;
  DesktopLack lack_ = DesktopLack::Reachable;
  bool keys_held_back_ = false;
  bool no_keys_ = false;
  bool modifier_held_ = false;
  bool control_lost_ = false;
  bool control_stray_ = false;
  std::uint64_t user_keys_ = 0;
  std::chrono::steady_clock::time_point last_user_input_{};
  std::vector<Sent> sent_;
  std::vector<std::string> prompts_answered_;
  std::vector<Key> keys_;
  int activation_requests_ = 0;
  int waiting_for_active_ = 0;
  std::function<void(const Key&)> hook_;
  std::function<bool(WindowHandle)> activation_hook_;
  std::function<void(WindowHandle)> round_trip_hook_;
};

}  // namespace lq::platform
