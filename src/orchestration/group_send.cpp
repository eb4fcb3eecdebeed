#include "orchestration/group_send.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "orchestration/chat_discovery.h"
#include "orchestration/chat_input_proof.h"

namespace lq {

using platform::ChatClipboard;
using platform::ChatDesktop;
using platform::KeyChord;
using platform::WindowHandle;

namespace {

// One row per pass, in the order they run.
struct SendPass {
  int GroupSendFlags::*flag;
  std::string (*text)(const GroupSendInputs&);
};

std::string Call(const std::function<std::string()>& source) { return source ? source() : std::string(); }

const SendPass kPasses[] = {
    {&GroupSendFlags::three_star, [](const GroupSendInputs& in) { return Call(in.three_star_text); }},
    {&GroupSendFlags::two_star, [](const GroupSendInputs& in) { return Call(in.two_star_text); }},
    {&GroupSendFlags::position, [](const GroupSendInputs& in) { return Call(in.position_text); }},
    {&GroupSendFlags::draw_notice,
     [](const GroupSendInputs& in) {
       return BuildDrawNotice(Call(in.lottery_text), in.latest_draw ? in.latest_draw() : Draw{});
     }},
    {&GroupSendFlags::suffix, [](const GroupSendInputs& in) { return in.suffix_text; }},
};

// The turn of one send at a time: a send waits for the one before it to end, and gives up
// waiting when it is cancelled. No lock is held while a send runs.
class SendTurns {
 public:
  bool Take(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!free_.wait(lock, stop, [this] { return !busy_; })) return false;
    busy_ = true;
    return true;
  }
  void Give() {
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    free_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any free_;
  bool busy_ = false;
};

SendTurns& Turns() {
  static SendTurns turns;
  return turns;
}

// The turn, given back however the send ends (a throw included).
class HeldTurn {
 public:
  explicit HeldTurn(std::stop_token stop) : held_(Turns().Take(std::move(stop))) {}
  ~HeldTurn() {
    if (held_) Turns().Give();
  }
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_;
};

// What the user had before the send: the clipboard, every form of it, and the active window,
// put back when the send ends, however it ends. The window goes back only while the last chat
// is still active: a user who went elsewhere meanwhile keeps the window they chose.
class UserDesk {
 public:
  UserDesk(ChatDesktop& desktop, ChatClipboard& clipboard, platform::ClipboardContents contents,
           std::stop_token stop)
      : desktop_(desktop), clipboard_(clipboard), stop_(std::move(stop)), contents_(std::move(contents)) {
    active_ = desktop_.ActiveWindow();
    desktop_.KeepUserSide(stop_);
  }
  ~UserDesk() {
    if (touched_) clipboard_.Restore(contents_);
    // A window X does not see (a native Wayland one) was in front: the desktop's own means.
    desktop_.GiveUserSideBack(active_ == platform::kNoWindow ? last_chat_ : platform::kNoWindow,
                              touched_ ? std::optional<std::string>(contents_.text) : std::nullopt, stop_);
    if (last_chat_ == platform::kNoWindow || active_ == platform::kNoWindow) return;
    if (desktop_.ActiveWindow() != last_chat_ || !desktop_.IsWindow(active_)) return;
    if (desktop_.RequestActivation(active_)) desktop_.WaitUntilActive(active_, kActivationTimeout, stop_);
  }
  UserDesk(const UserDesk&) = delete;
  UserDesk& operator=(const UserDesk&) = delete;
  void Touched() { touched_ = true; }
  // What of the user's clipboard is not given back: nothing while the send left it alone.
  std::vector<platform::LostTarget> Lost() const {
    return touched_ ? contents_.lost : std::vector<platform::LostTarget>();
  }
  // The chat the send made active last.
  void Activated(WindowHandle chat) { last_chat_ = chat; }
  // The window the user had in front when they last paused, when it is none of the send's
  // chats: the one given back at the end (the user may have gone elsewhere since the send began).
  void UserWindow(WindowHandle window) {
    if (window != platform::kNoWindow) active_ = window;
  }
  // Gives the user's window back at once (their keys went into a chat the send made active).
  void GiveBackNow() {
    if (active_ == platform::kNoWindow || !desktop_.IsWindow(active_)) return;
    if (desktop_.RequestActivation(active_)) desktop_.WaitUntilActive(active_, kActivationTimeout, stop_);
  }

 private:
  ChatDesktop& desktop_;
  ChatClipboard& clipboard_;
  std::stop_token stop_;
  platform::ClipboardContents contents_;
  WindowHandle active_ = platform::kNoWindow;
  WindowHandle last_chat_ = platform::kNoWindow;
  bool touched_ = false;
};

// Waits until the user has left keyboard and mouse alone for kUserPause and holds no
// modifier, and no other program holds the keyboard; the moment the pause was seen. The
// caller hears when a wait begins and ends. Returns the time point early once `stop` is set.
std::chrono::steady_clock::time_point WaitForUserPause(ChatDesktop& desktop, const GroupSendInputs& inputs,
                                                       std::stop_token stop) {
  constexpr auto kLook = std::chrono::milliseconds(50);
  bool told = false;
  std::mutex mutex;
  std::condition_variable_any never;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto last = desktop.LastUserInput();
    if (now - last >= kUserPause && !desktop.KeyboardBusy()) {
      if (told && inputs.user_wait) inputs.user_wait(false);
      return now;
    }
    if (!told && inputs.user_wait) inputs.user_wait(true);
    told = true;
    // Looks again once the pause could be complete (or a little later while a key is held).
    const auto next = std::max(now + kLook, last + kUserPause);
    std::unique_lock lock(mutex);
    never.wait_until(lock, stop, next, [] { return false; });
    if (stop.stop_requested()) return now;
  }
}

// A program that reads every new clipboard text when the owner changes (Chromium does, more
// than once) must be done with those reads before Ctrl+V: a paste asked for while they are
// under way comes out empty. It is done once a round trip through its event queue has brought
// no further request; a program that takes no such questions is not waited for.
void LetOwnerChangeReadsSettle(ChatDesktop& desktop, ChatClipboard& clipboard, WindowHandle chat) {
  constexpr int kMostRounds = 20;
  std::uint64_t before = clipboard.Requests();
  for (int round = 0; round < kMostRounds; ++round) {
    if (!desktop.RoundTrip(chat, kRoundTripTimeout)) return;
    const std::uint64_t after = clipboard.Requests();
    if (after == before) return;
    before = after;
  }
}

// The windows of the chat's program (its WM_CLASS) as the manager lists them now.
std::set<WindowHandle> ProgramWindows(ChatDesktop& desktop, WindowHandle chat) {
  const std::vector<platform::ClientWindow> windows = desktop.ClientWindows();
  const auto self = std::find_if(windows.begin(), windows.end(),
                                 [chat](const platform::ClientWindow& w) { return w.handle == chat; });
  std::set<WindowHandle> same;
  if (self == windows.end()) return same;
  for (const platform::ClientWindow& w : windows)
    if (w.class_name == self->class_name && w.instance == self->instance) same.insert(w.handle);
  return same;
}

// Why a refused key skips the chat.
ChatSkip SkipOf(platform::KeyResult result) {
  switch (result) {
    case platform::KeyResult::NoKey:
      return ChatSkip::NoKey;
    case platform::KeyResult::KeyboardGrabbed:
      return ChatSkip::Grabbed;
    default:
      return ChatSkip::FocusMoved;
  }
}

// Whether the manager made `chat` active. One that refuses marks the window instead, which
// ends the wait, as do a manager that makes no window active just now and the user's input
// since `quiet_since` (their click may have won over the request); one that is only slow gets
// up to kActivationLimit.
bool WaitUntilActiveOrRefused(ChatDesktop& desktop, WindowHandle chat,
                              std::chrono::steady_clock::time_point quiet_since, std::stop_token stop) {
  const auto end = std::chrono::steady_clock::now() + kActivationLimit;
  for (;;) {
    if (desktop.WaitUntilActive(chat, kActivationTimeout, stop)) return true;
    if (stop.stop_requested() || !desktop.IsWindow(chat) || desktop.MarkedInstead(chat) ||
        desktop.ActivationHeldBack() || desktop.LastUserInput() > quiet_since ||
        std::chrono::steady_clock::now() >= end)
      return false;
  }
}

// How a paste went: proven, none came, or one may have come that is not proven.
enum class Paste { Proven, None, Unproven };

// Whether the chat pasted the text after `mark`. A chat whose paste is not proven within the
// limit may still be at it (its program, slow on a loaded machine, has not yet got to the key,
// or fetches once more for the paste): the send asks it for a round trip through its event
// queue before it goes on, since once the next text is on the clipboard a paste would take
// that one, and leave it unsent in the chat's input. A paste it asked for by its answer is
// waited for as any other; one that did not finish, or a chat that gives no answer, may have
// left the text in its input.
Paste ProvePaste(ChatDesktop& desktop, ChatClipboard& clipboard, WindowHandle chat, std::uint64_t mark,
                 std::stop_token stop) {
  if (clipboard.WaitUntilFetchedAfter(mark, chat, kPasteTimeout, stop)) return Paste::Proven;
  if (stop.stop_requested()) return Paste::None;
  const bool answered = desktop.RoundTrip(chat, kPasteTimeout);
  if (!clipboard.AskedSince(mark, chat)) return answered ? Paste::None : Paste::Unproven;
  if (clipboard.WaitUntilFetchedAfter(mark, chat, kPasteTimeout, stop)) return Paste::Proven;
  return Paste::Unproven;
}

// How one text went into one chat.
struct TextOutcome {
  std::optional<ChatSkip> skip;  // nullopt: sent
  bool text_left = false;        // the chat took the paste but got no Return
  std::string prompt;            // Prompt: what the prompt is, where known
  bool unproven = false;         // sent, its input not read (its program not on the bus)
};

// One text (not empty, its line ends the desktop's) into one chat. No key goes out unless the
// chat holds the input focus at that moment and the user has paused.
TextOutcome SendTextToChat(ChatDesktop& desktop, ChatClipboard& clipboard, UserDesk& desk,
                           const GroupSendInputs& inputs, WindowHandle chat, const std::string& lf_text,
                           KeyChord send_key, std::stop_token stop) {
  const auto gone_or = [&](ChatSkip otherwise) {
    return TextOutcome{desktop.IsWindow(chat) ? otherwise : ChatSkip::Closed};
  };
  if (!desktop.IsWindow(chat)) return {ChatSkip::Closed};
  const auto listed = inputs.chat_titles.find(chat);
  const auto shows_listed = [&] {
    if (listed == inputs.chat_titles.end()) return true;
    for (const platform::ClientWindow& window : desktop.ClientWindows())
      if (window.handle == chat) return window.title == listed->second;
    return true;  // not listed by the manager just now: the key checks still stand
  };
  desk.Touched();
  if (!clipboard.SetText(lf_text)) return {ChatSkip::Clipboard};
  // A chat whose clipboard another process keeps (Wine's desktop process) would paste the copy
  // it kept of the text before: no key goes to it until that process has taken in this one.
  if (!clipboard.WaitUntilTakenIn(chat, kPasteTimeout, stop))
    return stop.stop_requested() ? TextOutcome{ChatSkip::NotActive} : gone_or(ChatSkip::NotPasted);
  // The user's keys and clicks win: the Ctrl+V waits until they have paused; a key of theirs
  // meanwhile (before anything went into the chat) means waiting for the next pause.
  constexpr int kFocusRetries = 2;
  int focus_lost = 0;
  const auto is_chat = [&](WindowHandle window) {
    return std::find(inputs.chat_handles.begin(), inputs.chat_handles.end(), window) !=
           inputs.chat_handles.end();
  };
  // Keys the user types while the chat the send made active is in front go into its input.
  std::uint64_t user_keys = 0;
  const auto typed_into_chat = [&] {
    return desktop.UserKeys() != user_keys && desktop.ActiveWindow() == chat;
  };
  // The user's letters in the chat's input: nothing of the send joins them, and the user gets
  // their window back at once, so the rest of their typing goes where they meant it.
  const auto user_typed = [&](bool text_left) {
    desk.GiveBackNow();
    return TextOutcome{ChatSkip::UserTyped, text_left};
  };
  // After the user's pause, the chat made active. A click or key of the user's since the pause
  // may win over the request (the manager and the server obey the later of the two): the chat
  // is not out of reach, the user is at work again, and the send waits for their next pause and
  // asks again. `text_left`: the chat's input holds the text already, and a chat missed keeps it.
  std::chrono::steady_clock::time_point quiet_since;
  const auto bring_chat = [&](bool text_left) -> std::optional<TextOutcome> {
    for (;;) {
      quiet_since = WaitForUserPause(desktop, inputs, stop);
      if (stop.stop_requested()) return TextOutcome{ChatSkip::NotActive, text_left};
      // The window the user works in: theirs again at the end.
      if (const WindowHandle in_front = desktop.ActiveWindow(); !is_chat(in_front)) desk.UserWindow(in_front);
      if (!shows_listed()) return TextOutcome{ChatSkip::Switched, text_left};
      if (desktop.ActiveWindow() != chat) desktop.RequestActivation(chat);
      if (WaitUntilActiveOrRefused(desktop, chat, quiet_since, stop)) break;
      if (!stop.stop_requested() && desktop.IsWindow(chat) && desktop.LastUserInput() > quiet_since) continue;
      TextOutcome missed = gone_or(desktop.MarkedInstead(chat)    ? ChatSkip::Marked
                                   : desktop.ActivationHeldBack() ? ChatSkip::HeldBack
                                                                  : ChatSkip::NotActive);
      missed.text_left = text_left && missed.skip != ChatSkip::Closed;
      return missed;
    }
    desk.Activated(chat);
    user_keys = desktop.UserKeys();
    return std::nullopt;
  };
  for (;;) {
    if (auto missed = bring_chat(false)) return *missed;
    if (!shows_listed()) return {ChatSkip::Switched};
    LetOwnerChangeReadsSettle(desktop, clipboard, chat);
    const std::set<WindowHandle> before = ProgramWindows(desktop, chat);
    const std::uint64_t mark = clipboard.FetchMark();
    const platform::KeyResult pasted = desktop.PressKeys(chat, KeyChord::CtrlV, quiet_since);
    if (pasted == platform::KeyResult::UserActive || pasted == platform::KeyResult::ModifiersHeld) {
      if (typed_into_chat()) return user_typed(true);
      continue;
    }
    // The chat lost the focus between its activation and the key, before anything went into it
    // (a click of the user's just then), or a focus change reset the Control held for the key:
    // it is asked for again after the next pause, a few times at most.
    if ((pasted == platform::KeyResult::NotFocused || pasted == platform::KeyResult::ModifierLost) &&
        ++focus_lost <= kFocusRetries && desktop.IsWindow(chat))
      continue;
    if (pasted == platform::KeyResult::StrayKey) return {ChatSkip::StrayKey, true};
    if (pasted == platform::KeyResult::ModifierLost) return gone_or(ChatSkip::FocusMoved);
    if (pasted != platform::KeyResult::Pressed) return gone_or(SkipOf(pasted));
    const Paste paste = ProvePaste(desktop, clipboard, chat, mark, stop);
    if (paste != Paste::Proven) {
      // No Return: a text not proven pasted is not sent, nor counted as sent.
      TextOutcome missed = gone_or(ChatSkip::NotPasted);
      missed.text_left = paste == Paste::Unproven && missed.skip != ChatSkip::Closed;
      return missed;
    }
    // A window its program opened on the paste (a large-paste warning), listed by the manager
    // by now or once the program has answered a round trip, holds the text: no Return goes
    // anywhere, and the chat gets no further text.
    const auto prompt = [&]() -> std::optional<TextOutcome> {
      const std::set<WindowHandle> now = ProgramWindows(desktop, chat);
      for (const platform::ClientWindow& w : desktop.ClientWindows())
        if (before.count(w.handle) == 0 && now.count(w.handle) != 0)
          return TextOutcome{ChatSkip::Prompt, true, w.title};
      return std::nullopt;
    };
    if (auto opened = prompt()) return *opened;
    // Where the chat shows its input, the input must hold the text and nothing else: a prompt
    // in its own window, a key of someone else's or a lost modifier in it gets no Return.
    const InputProof shown = WaitUntilInputHolds(desktop, chat, lf_text, stop);
    if (shown.kind == InputProof::Kind::Prompt) return {ChatSkip::Prompt, true, shown.detail};
    if (shown.kind == InputProof::Kind::Differs) return {ChatSkip::NotShown, !shown.detail.empty()};
    // The paste went to no input: nothing of it waits in the chat for a Return.
    if (shown.kind == InputProof::Kind::NoInput) return {ChatSkip::NoInput};
    // A program too busy to show what its paste did may hold it in a prompt: no Return.
    if (shown.kind == InputProof::Kind::NoAnswer) return {ChatSkip::NoAnswer, true};
    if (shown.kind == InputProof::Kind::NotExposed) {
      desktop.RoundTrip(chat, kRoundTripTimeout);
      if (auto opened = prompt()) return *opened;
    }
    // The chat holds the text now: only a Return into it, with the user still away, sends it. A
    // user who went to work elsewhere meanwhile (a click, keys in their own window) has left the
    // text in the chat's input alone: after their next pause the chat is made active again and
    // gets its Return then.
    int away = 0;
    for (;;) {
      const platform::KeyResult sent = desktop.PressKeys(chat, send_key, quiet_since);
      if (sent == platform::KeyResult::Pressed) {
        // The Return goes to the chat only if the focus is still there when its program gets to it.
        desktop.LetKeysSettle(chat, kRoundTripTimeout);
        if (shown.kind == InputProof::Kind::NotExposed) {
          // A prompt only now (the Return went to the chat's own input, where the focus was).
          desktop.RoundTrip(chat, kRoundTripTimeout);
          if (auto opened = prompt()) return *opened;
          return {.unproven = true};
        }
        // Sent once the input no longer holds it.
        const InputProof out = WaitUntilInputSent(desktop, chat, lf_text, stop);
        if (out.kind == InputProof::Kind::Prompt) return {ChatSkip::Prompt, true, out.detail};
        if (out.kind == InputProof::Kind::Differs) return {ChatSkip::NotSent, true};
        // The focus left the input after Return: whether the line went out is not known, and
        // the input may still hold it.
        if (out.kind == InputProof::Kind::NoInput) return {ChatSkip::NoInput, true};
        return {.unproven =
                    out.kind == InputProof::Kind::NotExposed || out.kind == InputProof::Kind::NoAnswer};
      }
      // A window its program opened meanwhile took the focus: the prompt holds the text.
      if (auto opened = prompt()) return *opened;
      if (typed_into_chat()) return user_typed(true);
      if (sent == platform::KeyResult::StrayKey) return {ChatSkip::StrayKey, true};
      const bool user_at_work = sent == platform::KeyResult::UserActive ||
                                sent == platform::KeyResult::ModifiersHeld ||
                                sent == platform::KeyResult::ModifierLost ||
                                (sent == platform::KeyResult::NotFocused && ++away <= kFocusRetries);
      if (!user_at_work || !desktop.IsWindow(chat)) {
        TextOutcome left = gone_or(SkipOf(sent));
        left.text_left = left.skip != ChatSkip::Closed;
        return left;
      }
      if (auto missed = bring_chat(true)) return *missed;
    }
  }
}

}  // namespace

std::string BuildDrawNotice(std::string_view lottery, const Draw& latest) {
  std::string notice = "\r\n";
  notice += lottery;
  notice += latest.period;
  notice += "期 开奖号码为：【";
  notice += latest.number;
  notice += "】";
  return notice;
}

std::string WithLinuxLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
    } else {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

GroupSendReport SendToChats(const GroupSendInputs& inputs, ChatDesktop& desktop, ChatClipboard& clipboard,
                            const GroupSendSettings& settings, const CancelToken& cancel) {
  GroupSendReport report;
  const std::stop_token stop = cancel.StopToken();
  const HeldTurn turn(stop);
  if (!turn.Held()) {
    report.cancelled = true;
    return report;
  }
  const ChatHandleList chats = inputs.chat_handles;  // the chats as the send starts
  report.chats = static_cast<int>(chats.size());
  int flagged = 0;
  for (const SendPass& pass : kPasses) flagged += inputs.flags.*pass.flag == 1 ? 1 : 0;
  report.texts = flagged;
  if (chats.empty() || flagged == 0) return report;
  report.lack = desktop.Lack();
  report.entry_writable = inputs.entry_writable;
  if (report.lack != platform::DesktopLack::Reachable) return report;
  // Keys a desktop holds back would land later wherever the focus then is: none is sent then.
  if (!desktop.KeysArrive(stop)) {
    report.lack =
        stop.stop_requested() ? platform::DesktopLack::Reachable : platform::DesktopLack::KeysHeldBack;
    report.cancelled = stop.stop_requested();
    return report;
  }

  // The user's clipboard goes back afterwards, every form of it; one whose text cannot be read
  // is left alone, and so nothing is sent.
  std::optional<platform::ClipboardContents> user_clipboard = clipboard.Keep(stop);
  if (!user_clipboard) {
    report.cancelled = cancel.IsCancelled();
    report.clipboard_unreadable = !report.cancelled;
    return report;
  }
  // Each chat's program decides its send key.
  std::map<WindowHandle, KeyChord> send_keys;
  for (const platform::ClientWindow& window : desktop.ClientWindows()) {
    send_keys[window.handle] =
        IsProgramWindow(window, settings.send_with_ctrl_return) ? KeyChord::CtrlReturn : KeyChord::Return;
  }
  std::map<WindowHandle, SkippedChat> skipped;
  std::set<WindowHandle> unproven;
  int text_number = 0;  // of the pass under way, among those that send
  {
    UserDesk desk(desktop, clipboard, std::move(*user_clipboard), stop);
    for (const SendPass& pass : kPasses) {
      if (inputs.flags.*pass.flag != 1) continue;
      ++text_number;
      bool any_text = false;  // whether the pass had a text for some chat
      for (WindowHandle chat : chats) {
        if (cancel.IsCancelled()) break;
        // An empty paste followed by Return would send whatever the user had typed in the
        // chat: an empty text goes nowhere.
        const std::string text = WithLinuxLineEnds(pass.text(inputs));
        if (text.empty()) continue;
        any_text = true;
        const auto noted = skipped.find(chat);
        TextOutcome outcome;
        if (noted != skipped.end() && noted->second.text_left) {
          // A further text would go out glued to the one left in its input.
          outcome.skip = ChatSkip::TextLeft;
        } else {
          const auto key = send_keys.find(chat);
          outcome = SendTextToChat(desktop, clipboard, desk, inputs, chat, text,
                                   key == send_keys.end() ? KeyChord::Return : key->second, stop);
        }
        if (outcome.unproven) unproven.insert(chat);
        if (!outcome.skip || cancel.IsCancelled()) continue;
        ++report.skips;
        ++report.skips_by_reason[static_cast<int>(*outcome.skip)];
        SkippedChat& entry = skipped[chat];
        if (entry.title.empty()) {
          const auto title = inputs.chat_titles.find(chat);
          entry.title = title != inputs.chat_titles.end() ? title->second : std::to_string(chat);
        }
        if (std::find(entry.reasons.begin(), entry.reasons.end(), *outcome.skip) == entry.reasons.end())
          entry.reasons.push_back(*outcome.skip);
        entry.text_left = entry.text_left || outcome.text_left;
        if (*outcome.skip == ChatSkip::Prompt && entry.prompt_text == 0) {
          entry.prompt_text = text_number;
          entry.prompt = outcome.prompt;
        }
      }
      if (!any_text && !cancel.IsCancelled()) ++report.empty_texts;
    }
    report.clipboard_lost = desk.Lost();
  }
  report.texts = flagged - report.empty_texts;
  report.cancelled = cancel.IsCancelled();
  report.complete = report.cancelled ? 0 : report.chats - static_cast<int>(skipped.size());
  for (WindowHandle chat : chats) {
    const auto entry = skipped.find(chat);
    if (entry != skipped.end()) report.skipped_chats.push_back(entry->second);
    if (unproven.count(chat) != 0) {
      const auto title = inputs.chat_titles.find(chat);
      report.unproven_chats.push_back(title != inputs.chat_titles.end() ? title->second
                                                                        : std::to_string(chat));
    }
  }
  return report;
}

TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, ChatDesktop& desktop,
                            ChatClipboard& clipboard, GroupSendSettings settings,
                            std::function<void(const GroupSendReport&)> done) {
  return tasks.Start(
      "群发", [inputs = std::move(inputs), &desktop, &clipboard, settings = std::move(settings),
               done = std::move(done)](const CancelToken& cancel) {
        const GroupSendReport report = SendToChats(inputs, desktop, clipboard, settings, cancel);
        if (done) done(report);
      });
}

}  // namespace lq
