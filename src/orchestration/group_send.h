#pragma once
// The group send: up to five texts pasted, pass by pass, into every chat of ChatHandleList,
// each as the user would: the text on the clipboard, the chat made active, Ctrl+V, and Return
// once the chat has fetched the text.
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/jobs/cancel_token.h"
#include "core/jobs/task_runner.h"
#include "core/platform/chat_desktop.h"
#include "core/settings/program_settings.h"
#include "core/state/group_send_data.h"

namespace lq {

// What a send reads. The flags, the list and the suffix text are the send's own copies, taken
// when the send starts; the texts are read afresh for each chat. No source may touch a widget
// (a send runs on a thread of its own) or hold a lock while the send waits on a chat.
struct GroupSendInputs {
  GroupSendFlags flags;
  ChatHandleList chat_handles;
  std::function<std::string()> three_star_text;  // what 编辑框_三星收藏夹 shows
  std::function<std::string()> two_star_text;    // what 编辑框_二星收藏夹 shows
  std::function<std::string()> position_text;    // what 编辑框_定位收藏夹 shows
  std::function<std::string()> lottery_text;     // the text of 组合框_开奖
  std::function<Draw()> latest_draw;             // row 0 of DrawList (one draw); empty cells when none
  std::string suffix_text;                       // the advert, the last pass's text
  ChatTitles chat_titles;  // each chat's title as listed: a chat showing another is skipped
  // Told (on the send's thread) when the send begins to wait for the user to pause, and when
  // it goes on; may be empty.
  std::function<void(bool waiting)> user_wait;
  // A copy no package installed, which can write the desktop entry KWin's fake input asks for:
  // a send refused for want of it names that remedy.
  bool entry_writable = false;
};

// Why a chat did not get a text.
enum class ChatSkip {
  Closed,      // the window was gone
  NotActive,   // the window manager did not make it active within a second
  FocusMoved,  // another window was active when a key was due (the user moved the focus)
  NotPasted,   // the chat did not fetch the text after Ctrl+V
  Clipboard,   // the text could not be put on the clipboard
  NoKey,       // the keyboard in force has no V (or no Return) key to press
  Grabbed,     // another program held the keyboard (an open menu, a screen locker)
  Switched,    // the window shows another conversation than the one listed
  Prompt,      // the chat's program opened a window of its own on the paste
  TextLeft,    // an earlier text of this send was left unsent in the chat's input
  Marked,      // the window manager marked the window as wanting attention instead of activating it
  UserTyped,   // the user typed while the send had the chat in front: their keys went into its input
  StrayKey,    // the Ctrl of a chord was lost on the way: its key went into the chat without it
  NotShown,    // the chat fetched the text but its input did not come to hold it, and it alone
  NotSent,     // after Return the chat's input still held the text
  NoInput,     // the chat's focus rested on a part that is no input (its log, a list)
  NoAnswer,    // the chat's program was too busy to show its input: no Return went to it
  HeldBack,    // the manager made no window active at all (GNOME Shell's overview showed)
};
inline constexpr int kChatSkipKinds = 18;

// A chat that missed texts: its title as listed and why (each reason once, in the order met).
struct SkippedChat {
  std::string title;
  std::vector<ChatSkip> reasons;
  bool text_left = false;  // its input box still holds a pasted text that was not sent
  // The prompt its program opened on a paste, which holds that text: which text of the send
  // (1 for the first; 0 for none) and what the prompt is (its window's title, else what holds
  // the focus; may be empty).
  int prompt_text = 0;
  std::string prompt;
  bool operator==(const SkippedChat&) const = default;
};

struct GroupSendReport {
  int chats = 0;     // chats in the list as the send began
  int texts = 0;     // texts each chat was to get (passes whose flag is 1 and text not empty)
  int complete = 0;  // chats that got every one of them
  // passes whose flag is 1 but whose text was empty for every chat: sent to none, no skip
  int empty_texts = 0;
  int skips = 0;  // texts not sent to a chat
  std::array<int, kChatSkipKinds> skips_by_reason{};
  bool cancelled = false;  // stopped before its end (the program's exit)
  platform::DesktopLack lack = platform::DesktopLack::Reachable;  // why nothing could be sent
  bool entry_writable = false;  // the program can write its own desktop entry (a portable copy)
  // The user's clipboard could not be read: nothing was sent, the clipboard left as it was.
  bool clipboard_unreadable = false;
  // Forms of the user's clipboard that could not be kept, and so are not there after the send.
  std::vector<platform::LostTarget> clipboard_lost;
  std::vector<SkippedChat> skipped_chats;  // in list order
  // Chats (their titles, in list order) that got a text whose input could not be read: sent on
  // the proof of their clipboard fetch alone.
  std::vector<std::string> unproven_chats;
  bool operator==(const GroupSendReport&) const = default;
};

// How long the window manager may take to make a chat active, and the chat to fetch the
// text after Ctrl+V.
inline constexpr std::chrono::milliseconds kActivationTimeout{1000};
// How long a send waits for a chat the manager neither made active nor marked as refused: a
// manager slowed by a loaded machine may take a few seconds over the request.
inline constexpr std::chrono::milliseconds kActivationLimit{5000};
inline constexpr std::chrono::milliseconds kPasteTimeout{2000};
// How long a chat's program may take over one round trip through its event queue.
inline constexpr std::chrono::milliseconds kRoundTripTimeout{1000};

// "\r\n" + lottery + period + "期 开奖号码为：【" + number + "】".
std::string BuildDrawNotice(std::string_view lottery, const Draw& latest);
// The text as the desktop's programs take it from the clipboard: every line end "\n".
std::string WithLinuxLineEnds(std::string_view text);

// The five passes, always all five and in order: 三星, 二星, 定位, draw notice, suffix; each
// text to each chat in list order. Before each text the send waits until the user has left
// keyboard and mouse alone for kUserPause and holds no modifier; a chat that does not become
// active while the user has been at work again since that pause is asked for once more after
// their next pause, not skipped. Before each key the chat must hold the server's input focus,
// or the chat is skipped for that text and no key goes anywhere (one that lost it before
// Ctrl+V is asked for again, twice at most). Only a paste proven by the clipboard gets Return
// and is counted: a chat whose paste is not proven in time is asked for a round trip before
// the next text goes on the clipboard. Where the chat's program shows its input on the
// accessibility bus, the input must also hold the text and nothing else before Return, and no
// longer hold it after; a prompt of the program's (a window, or the focus moved to a part of
// its own window) gets no Return and keeps the text. A chat showing another title
// than the one listed is skipped; a chat whose input was left holding a pasted text gets no
// further text of this send. Afterwards the window that was active before is made active
// again when the last chat still is (the user went nowhere else), and the clipboard holds what
// the user had copied, every form of it (forms that could not be kept are in the report). A
// clipboard whose text cannot be read stops the send before it begins. Two sends
// never overlap: a send waits for the one before it (a wait that `cancel` ends). Once
// `cancel` is set the send stops before its next key.
GroupSendReport SendToChats(const GroupSendInputs& inputs, platform::ChatDesktop& desktop,
                            platform::ChatClipboard& clipboard, const GroupSendSettings& settings,
                            const CancelToken& cancel);

// The status bar's line after a send: how many chats got every text, how many texts were
// skipped, and why.
std::string SendReportText(const GroupSendReport& report);
// The line and, one a line, each skipped chat with its reasons (what 群发设置 shows).
std::string SendReportDetails(const GroupSendReport& report);
// How long the user must have left keyboard and mouse alone before the send goes on.
inline constexpr std::chrono::milliseconds kUserPause{1000};

// SendToChats as a task of `tasks` ("群发"), which it returns at once; `done` gets the report
// on the task's thread. The sources of `inputs`, the desktop and the clipboard must outlive
// the task. An empty handle when the task could not start (`done` is not called then).
TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, platform::ChatDesktop& desktop,
                            platform::ChatClipboard& clipboard, GroupSendSettings settings,
                            std::function<void(const GroupSendReport&)> done = {});

}  // namespace lq
