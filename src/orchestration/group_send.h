#pragma once
// The group send: up to five texts pasted, pass by pass, into every chat of ChatHandleList,
// each as the user would: the text on the clipboard, the chat made active, Ctrl+V, and Return
// once the chat has fetched the text.
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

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
};

// Why a chat did not get a text.
enum class ChatSkip {
  Closed,      // the window was gone
  NotActive,   // the window manager did not make it active within a second
  FocusMoved,  // another window was active when a key was due (the user moved the focus)
  NotPasted,   // the chat did not fetch the text after Ctrl+V
  Clipboard,   // the text could not be put on the clipboard
  NoKey,       // the keyboard in force has no V (or no Return) key to press
};
inline constexpr int kChatSkipKinds = 6;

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
  bool operator==(const GroupSendReport&) const = default;
};

// How long the window manager may take to make a chat active, and the chat to fetch the
// text after Ctrl+V.
inline constexpr std::chrono::milliseconds kActivationTimeout{1000};
inline constexpr std::chrono::milliseconds kPasteTimeout{2000};

// "\r\n" + lottery + period + "期 开奖号码为：【" + number + "】".
std::string BuildDrawNotice(std::string_view lottery, const Draw& latest);
// The text as the desktop's programs take it from the clipboard: every line end "\n".
std::string WithLinuxLineEnds(std::string_view text);

// The five passes, always all five and in order: 三星, 二星, 定位, draw notice, suffix; each
// text to each chat in list order. Before each key the chat must be the active window, or the
// chat is skipped for that text and no key goes anywhere. Afterwards the window that was
// active before is active again and the clipboard holds the user's text. Two sends never
// overlap: a send waits for the one before it (a wait that `cancel` ends). Once `cancel` is
// set the send stops before its next key.
GroupSendReport SendToChats(const GroupSendInputs& inputs, platform::ChatDesktop& desktop,
                            platform::ChatClipboard& clipboard, const GroupSendSettings& settings,
                            const CancelToken& cancel);

// The status bar's line after a send: how many chats got every text, how many texts were
// skipped, and why.
std::string SendReportText(const GroupSendReport& report);

// SendToChats as a task of `tasks` ("群发"), which it returns at once; `done` gets the report
// on the task's thread. The sources of `inputs`, the desktop and the clipboard must outlive
// the task. An empty handle when the task could not start (`done` is not called then).
TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, platform::ChatDesktop& desktop,
                            platform::ChatClipboard& clipboard, GroupSendSettings settings,
                            std::function<void(const GroupSendReport&)> done = {});

}  // namespace lq
