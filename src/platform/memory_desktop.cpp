/*
 * An in-memory clipboard and desktop that stand in for X in tests. MemoryDesktop keeps its windows
 * in a map keyed by handle, and a separate order vector gives the listing order. Ctrl+V in a
 * pasting chat calls MemoryClipboard::Fetch, which records the requestor against the current text
 * generation. TakePasteLocked then routes the text into the input, a delayed landing buffer or a
 * prompt, and a Return moves the input into the sent lines. Each class guards its state with its
 * own mutex and wakes its waits through its `changed_` condition. The desktop calls into the
 * clipboard while holding its own lock, but the clipboard never calls back, so the lock order is
 * always desktop then clipboard.
 */
#include "platform/memory_desktop.h"

#include <algorithm>

namespace lq::platform {

void MemoryClipboard::SetUnreadable(bool unreadable) {
  std::lock_guard lock(mutex_);
  unreadable_ = unreadable;
}

std::optional<std::string> MemoryClipboard::Text(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (unreadable_) return std::nullopt;
  // A dripping owner parks the read until SetOwnerDrips(false) or a SetText clears `drips_`, or
  // until `stop`. The counter and notify let other waiters on `changed_` re-check their
  // conditions. A stop requested during the wait gives nullopt even if the drip also ended.
  if (drips_) {
    ++waiting_reads_;
    changed_.notify_all();
    changed_.wait(lock, stop, [this] { return !drips_; });
    --waiting_reads_;
    changed_.notify_all();
    if (stop.stop_requested()) return std::nullopt;
  }
  // After HoldNonText the read gives "" rather than nullopt, so only an unreadable or stopped read
  // fails.
  return text_.value_or(std::string());
}

std::optional<ClipboardContents> MemoryClipboard::Keep(std::stop_token stop) {
  // Text locks the same non-recursive mutex itself, so this lock is taken only after it returns.
  std::optional<std::string> text = Text(stop);
  if (!text) return std::nullopt;
  std::lock_guard lock(mutex_);
  return ClipboardContents{.text = std::move(*text), .targets = forms_, .lost = lost_};
}

bool MemoryClipboard::Restore(const ClipboardContents& contents) {
  // SetText clears `forms_` and `lost_`, so the held forms are put back after it; the lost ones
  // stay cleared. A failing SetText leaves the clipboard untouched.
  if (!SetText(contents.text)) return false;
  std::lock_guard lock(mutex_);
  forms_ = contents.targets;
  return true;
}

void MemoryClipboard::HoldForms(std::vector<ClipboardTarget> forms, std::vector<LostTarget> lost) {
  std::lock_guard lock(mutex_);
  forms_ = std::move(forms);
  lost_ = std::move(lost);
}

std::vector<ClipboardTarget> MemoryClipboard::HeldForms() const {
  std::lock_guard lock(mutex_);
  return forms_;
}

bool MemoryClipboard::SetText(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (failing_) return false;
  text_ = text;
  forms_.clear();
  lost_.clear();
  drips_ = false;
  // Each set starts a new generation, so a fetch of an earlier text no longer satisfies
  // WaitUntilFetchedAfter. With a manager running, its fetch is recorded at once and uses up a
  // serial. For example, with the serial at 3 the manager's record gets 4, and FetchMark then
  // returns 4.
  ++generation_;
  ++set_count_;
  if (manager_) fetches_.push_back({++fetch_serial_, generation_, kManager});
  changed_.notify_all();
  return true;
}

// Requests and FetchMark both give the number of fetches recorded so far, manager fetches
// included.
std::uint64_t MemoryClipboard::Requests() {
  std::lock_guard lock(mutex_);
  return fetch_serial_;
}

std::uint64_t MemoryClipboard::FetchMark() {
  std::lock_guard lock(mutex_);
  return fetch_serial_;
}

// True only once `chat` fetched the current generation's text after `mark`; false on timeout or
// stop. For example, with mark 4 a fetch by `chat` as serial 5 counts. If a SetText followed that
// fetch, the generation differs and the wait needs a new fetch.
bool MemoryClipboard::WaitUntilFetchedAfter(std::uint64_t mark, WindowHandle chat,
                                            std::chrono::milliseconds timeout, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  const auto fetched_after = [this, mark, chat] {
    return std::any_of(fetches_.begin(), fetches_.end(), [&](const FetchRecord& f) {
      return f.generation == generation_ && f.serial > mark && f.requestor == chat;
    });
  };
  return changed_.wait_for(lock, stop, timeout, fetched_after);
}

// Unlike WaitUntilFetchedAfter, this ignores the generation, so a fetch of an older text after
// `mark` counts too.
bool MemoryClipboard::AskedSince(std::uint64_t mark, WindowHandle chat) {
  std::lock_guard lock(mutex_);
  return std::any_of(fetches_.begin(), fetches_.end(),
                     [&](const FetchRecord& f) { return f.serial > mark && f.requestor == chat; });
}

std::string MemoryClipboard::Fetch(WindowHandle requestor) {
  std::lock_guard lock(mutex_);
  // Every fetch is recorded and `fetches_` is never trimmed. The notify wakes
  // WaitUntilFetchedAfter.
  fetches_.push_back({++fetch_serial_, generation_, requestor});
  changed_.notify_all();
  return text_.value_or(std::string());
}

void MemoryClipboard::SetManagerFetches(bool fetches) {
  std::lock_guard lock(mutex_);
  manager_ = fetches;
}

void MemoryClipboard::SetFailing(bool failing) {
  std::lock_guard lock(mutex_);
  failing_ = failing;
}

void MemoryClipboard::HoldNonText() {
  std::lock_guard lock(mutex_);
  text_.reset();
}

void MemoryClipboard::SetOwnerDrips(bool drips) {
  std::lock_guard lock(mutex_);
  drips_ = drips;
  changed_.notify_all();
}

std::optional<std::string> MemoryClipboard::Held() const {
  std::lock_guard lock(mutex_);
  return text_;
}

int MemoryClipboard::SetCount() const {
  std::lock_guard lock(mutex_);
  return set_count_;
}

int MemoryClipboard::WaitingReads() const {
  std::lock_guard lock(mutex_);
  return waiting_reads_;
}

MemoryDesktop::MemoryDesktop(MemoryClipboard* clipboard) : clipboard_(clipboard) {}

WindowHandle MemoryDesktop::AddWindow(std::string class_name, std::string title, std::string instance,
                                      bool normal) {
  std::lock_guard lock(mutex_);
  // Handles start at 0x1000 and step by 4, so the first window is 0x1000 and the second 0x1004.
  const WindowHandle handle = next_handle_;
  next_handle_ += 4;
  Window window;
  window.client.handle = handle;
  // The instance is taken before `class_name` is moved on the next line; the reverse order would
  // copy an empty class.
  window.client.instance = instance.empty() ? class_name : std::move(instance);
  window.client.class_name = std::move(class_name);
  window.client.title = std::move(title);
  window.client.normal = normal;
  windows_.emplace(handle, std::move(window));
  order_.push_back(handle);
  return handle;
}

void MemoryDesktop::Close(WindowHandle window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  // The notify wakes WaitUntilActive, which gives false for a closed window.
  if (active_ == window) active_ = kNoWindow;
  changed_.notify_all();
}

void MemoryDesktop::SetTitle(WindowHandle window, std::string title) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.client.title = std::move(title);
}

void MemoryDesktop::Activate(WindowHandle window) {
  std::lock_guard lock(mutex_);
  active_ = window;
  changed_.notify_all();
}

void MemoryDesktop::SetNeverActive(WindowHandle window, bool never) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.never_active = never;
}

void MemoryDesktop::SetMarkedInstead(WindowHandle window, bool marked) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.marked_instead = marked;
}

void MemoryDesktop::SetActivationHeldBack(bool held) {
  std::lock_guard lock(mutex_);
  activation_held_back_ = held;
}

bool MemoryDesktop::ActivationHeldBack() {
  std::lock_guard lock(mutex_);
  return activation_held_back_;
}

bool MemoryDesktop::MarkedInstead(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  // This gives whether the last activation request only marked the window, not the
  // SetMarkedInstead setting.
  return it != windows_.end() && it->second.marked;
}

void MemoryDesktop::SetPastes(WindowHandle window, bool pastes) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.pastes = pastes;
}

void MemoryDesktop::SetPastesLate(WindowHandle window, bool late) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(window); it != windows_.end()) it->second.pastes_late = late;
}

// Called with the desktop lock held. A pending late Ctrl+V fetches once, recorded under this
// window's handle.
void MemoryDesktop::CatchUpLocked(Window& window) {
  if (!window.paste_pending) return;
  window.paste_pending = false;
  if (clipboard_) TakePasteLocked(window, clipboard_->Fetch(window.client.handle));
}

void MemoryDesktop::TakePasteLocked(Window& window, std::string text) {
  // With log_reads -1 the paste is dropped, because the focus rests on the log. Otherwise the log
  // countdown restarts for the reads that follow.
  if (window.play.log_reads < 0) return;
  window.log_reads_left = window.play.log_reads;
  // A new prompt replaces any earlier one; a landing paste is appended and its countdown restarts.
  if (window.play.prompt_on_paste) {
    window.prompt = std::move(text);
  } else if (window.play.shows_after_reads > 0) {
    window.landing += text;
    window.reads_to_land = window.play.shows_after_reads;
  } else {
    window.input += text;
  }
}

void MemoryDesktop::SetInputPlay(WindowHandle window, InputPlay play) {
  std::lock_guard lock(mutex_);
  windows_.at(window).play = play;
}

void MemoryDesktop::TypeInto(WindowHandle window, const std::string& text) {
  std::lock_guard lock(mutex_);
  windows_.at(window).input += text;
}

std::vector<std::string> MemoryDesktop::PromptsAnswered() const {
  std::lock_guard lock(mutex_);
  return prompts_answered_;
}

// The checks run in a fixed order: unknown or unexposed, busy, log, prompt, then landing. Each
// read can change state, which is why the lock is held. For example, with shows_after_reads 2 the
// first read after a paste counts down to 1 and shows the old input; the second reaches 0 and
// moves the landing text in.
InputView MemoryDesktop::FocusedInput(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  if (it == windows_.end() || !it->second.play.exposed) return {};
  Window& target = it->second;
  if (target.play.busy) return {InputView::Kind::NoAnswer, {}};
  const InputView on_log{InputView::Kind::Elsewhere, "text “聊天记录”"};
  if (target.play.log_reads < 0) return on_log;
  if (target.log_reads_left > 0) {
    --target.log_reads_left;
    return on_log;
  }
  if (target.prompt) return {InputView::Kind::Prompt, "push button “粘贴”"};
  if (!target.landing.empty() && --target.reads_to_land <= 0) {
    target.input += target.landing;
    target.landing.clear();
  }
  return {InputView::Kind::Input, target.input};
}

void MemoryDesktop::SetLack(DesktopLack lack) {
  std::lock_guard lock(mutex_);
  lack_ = lack;
}

void MemoryDesktop::SetNoKeys(bool none) {
  std::lock_guard lock(mutex_);
  no_keys_ = none;
}

void MemoryDesktop::SetKeyHook(std::function<void(const Key&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

int MemoryDesktop::WaitingForActive() const {
  std::lock_guard lock(mutex_);
  return waiting_for_active_;
}

bool MemoryDesktop::WaitForWaitingForActive(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return waiting_for_active_ >= count; });
}

std::vector<MemoryDesktop::Sent> MemoryDesktop::SentLines() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<MemoryDesktop::Key> MemoryDesktop::Keys() const {
  std::lock_guard lock(mutex_);
  return keys_;
}

std::string MemoryDesktop::InputOf(WindowHandle window) const {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.input;
}

int MemoryDesktop::ActivationRequests() const {
  std::lock_guard lock(mutex_);
  return activation_requests_;
}

DesktopLack MemoryDesktop::Lack() {
  std::lock_guard lock(mutex_);
  return lack_;
}

std::vector<ClientWindow> MemoryDesktop::ClientWindows() {
  std::lock_guard lock(mutex_);
  std::vector<ClientWindow> clients;
  // Only these two lacks hide the list; any other lack still lists every window in creation order.
  if (lack_ == DesktopLack::NoDisplay || lack_ == DesktopLack::NoClientList) return clients;
  for (WindowHandle handle : order_) clients.push_back(windows_.at(handle).client);
  return clients;
}

bool MemoryDesktop::IsWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return windows_.count(window) != 0;
}

WindowHandle MemoryDesktop::ActiveWindow() {
  std::lock_guard lock(mutex_);
  return active_;
}

void MemoryDesktop::SetActivationHook(std::function<bool(WindowHandle)> hook) {
  std::lock_guard lock(mutex_);
  activation_hook_ = std::move(hook);
}

bool MemoryDesktop::RequestActivation(WindowHandle window) {
  std::function<bool(WindowHandle)> hook;
  {
    std::lock_guard lock(mutex_);
    // The hook is copied under the lock and called without it, so it can call Activate or Close
    // itself.
    hook = activation_hook_;
  }
  const bool obeyed = !hook || hook(window);
  std::lock_guard lock(mutex_);
  // The request counts even for an unknown window, which then gives false.
  ++activation_requests_;
  const auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  // `marked` is reset on every request, so it reflects only the latest one.
  it->second.marked = it->second.marked_instead;
  // A successful request does not override an Activate made inside the hook; the hook's click wins
  // only by returning false.
  if (!it->second.never_active && !it->second.marked_instead && !activation_held_back_ && obeyed)
    active_ = window;
  changed_.notify_all();
  return true;
}

bool MemoryDesktop::WaitUntilActive(WindowHandle window, std::chrono::milliseconds timeout,
                                    std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // The counter and notify let WaitForWaitingForActive see this caller. The predicate also ends
  // the wait when the window closes, and the result is re-checked so that a close gives false.
  ++waiting_for_active_;
  changed_.notify_all();
  const bool active = changed_.wait_for(lock, stop, timeout,
                                        [&] { return active_ == window || windows_.count(window) == 0; }) &&
                      active_ == window && windows_.count(window) != 0;
  --waiting_for_active_;
  changed_.notify_all();
  return active;
}

std::chrono::steady_clock::time_point MemoryDesktop::LastUserInput() {
  std::lock_guard lock(mutex_);
  return last_user_input_;
}

void MemoryDesktop::SetRoundTripHook(std::function<void(WindowHandle)> hook) {
  std::lock_guard lock(mutex_);
  round_trip_hook_ = std::move(hook);
}

// The timeout is ignored. After the hook runs, a late window catches up: a pending Ctrl+V from
// SetPastesLate fetches here.
bool MemoryDesktop::RoundTrip(WindowHandle window, std::chrono::milliseconds) {
  std::function<void(WindowHandle)> hook;
  {
    std::lock_guard lock(mutex_);
    hook = round_trip_hook_;
  }
  if (hook) hook(window);
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window);
  if (it == windows_.end()) return false;
  CatchUpLocked(it->second);
  return true;
}

bool MemoryDesktop::KeyboardBusy() {
  std::lock_guard lock(mutex_);
  return modifier_held_;
}

void MemoryDesktop::UserInputNow() {
  std::lock_guard lock(mutex_);
  last_user_input_ = std::chrono::steady_clock::now();
  changed_.notify_all();
}

void MemoryDesktop::UserTypes(const std::string& letters) {
  std::lock_guard lock(mutex_);
  last_user_input_ = std::chrono::steady_clock::now();
  // `size()` counts bytes, not characters, so `user_keys_` counts bytes. The letters skip the
  // paste catch-up that PressKeys does.
  user_keys_ += letters.size();
  const auto it = windows_.find(active_);
  if (it != windows_.end()) it->second.input += letters;
  changed_.notify_all();
}

std::uint64_t MemoryDesktop::UserKeys() {
  std::lock_guard lock(mutex_);
  return user_keys_;
}

void MemoryDesktop::LoseControl(bool lose, bool stray) {
  std::lock_guard lock(mutex_);
  control_lost_ = lose;
  control_stray_ = stray;
}

void MemoryDesktop::SetModifierHeld(bool held) {
  std::lock_guard lock(mutex_);
  modifier_held_ = held;
  changed_.notify_all();
}

KeyResult MemoryDesktop::PressKeys(WindowHandle window, KeyChord chord,
                                   std::chrono::steady_clock::time_point user_quiet_since) {
  std::function<void(const Key&)> hook;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(window);
    // The checks run in this order: no keys, focus, a held modifier, then user input after
    // `user_quiet_since`. A window that is not active is never touched.
    if (no_keys_) return KeyResult::NoKey;
    if (it == windows_.end() || active_ != window) return KeyResult::NotFocused;
    if (modifier_held_) return KeyResult::ModifiersHeld;
    if (last_user_input_ > user_quiet_since) return KeyResult::UserActive;
    Window& target = it->second;
    // A pending late paste lands before this chord acts, so a Return after a late Ctrl+V sends the
    // pasted text.
    CatchUpLocked(target);
    // A lost Control is not recorded in `keys_`; with `stray` a plain "v" enters the input.
    if (chord == KeyChord::CtrlV && control_lost_) {
      if (!control_stray_) return KeyResult::ModifierLost;
      target.input += "v";
      return KeyResult::StrayKey;
    }
    keys_.push_back({window, chord});
    if (chord == KeyChord::CtrlV) {
      // A late window only marks the paste pending; the fetch happens at its next key or round
      // trip.
      if (target.pastes && target.pastes_late)
        target.paste_pending = true;
      else if (target.pastes && clipboard_)
        TakePasteLocked(target, clipboard_->Fetch(window));
    } else if (target.prompt) {
      prompts_answered_.push_back(*target.prompt);
      target.prompt.reset();
    } else if (target.play.return_breaks_line) {
      target.input += "\n";
    } else {
      sent_.push_back({window, target.input, chord});
      target.input.clear();
    }
    hook = hook_;
  }
  // The key hook runs outside the lock so that it can take the focus or close the chat.
  if (hook) hook({window, chord});
  return KeyResult::Pressed;
}

}  // namespace lq::platform
