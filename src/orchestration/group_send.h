#pragma once
// The group send: up to five texts pasted, pass by pass, into every chat of ChatHandleList.
#include <functional>
#include <string>
#include <string_view>

#include "core/draws/draw_list.h"
#include "core/jobs/cancel_token.h"
#include "core/jobs/task_runner.h"
#include "core/platform/foreign_windows.h"
#include "core/platform/text_clipboard.h"
#include "core/state/group_send_data.h"

namespace lq {

// What a send reads. The flags, the list and the suffix text are the send's own copies, taken
// when the send starts; the texts are read afresh for each chat. No source may touch a widget
// (a send can run on a worker thread) or hold a lock while the send waits on a chat.
struct GroupSendInputs {
  GroupSendFlags flags;
  ChatHandleList chat_handles;
  std::function<std::string()> three_star_text;  // what 编辑框_三星收藏夹 shows
  std::function<std::string()> two_star_text;    // what 编辑框_二星收藏夹 shows
  std::function<std::string()> position_text;    // what 编辑框_定位收藏夹 shows
  std::function<std::string()> lottery_text;     // the text of 组合框_开奖
  std::function<Draw()> latest_draw;             // row 0 of DrawList; empty cells when none
  std::string suffix_text;                       // the advert, the last pass's text
};

// "\r\n" + lottery + period + "期 开奖号码为：【" + number + "】".
std::string BuildDrawNotice(std::string_view lottery, const Draw& latest);

// Whether the handle still names a messenger window with a title (a closed chat's handle
// may have gone to another window since the list was made).
bool IsChatStillOpen(platform::ForeignWindows& windows, platform::WindowHandle handle);

// The five passes, always all five and in order: 三星, 二星, 定位, draw notice, suffix. Once
// `cancel` is set the send stops before its next message (a paste under way first puts the
// user's clipboard text back). Two sends never overlap (the clipboard is kept and put back
// around each paste): a send waits for the turn of the one before it, a wait that ends when
// it is cancelled and that no window or job shares.
void SendToChats(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                 platform::TextClipboard& clipboard, const CancelToken& cancel);

// The end of RefreshAllPlans: SendToChats when `flags.auto_send` is 1. Returns whether it sent.
bool SendToChatsWhenAutoSend(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                             platform::TextClipboard& clipboard, const CancelToken& cancel);

// SendToChats as a task of `tasks` ("群发"), which it returns at once: the send waits on the
// chats on a thread of its own and stops when the task is cancelled (the program's exit).
// The sources of `inputs`, the windows and the clipboard must outlive the task. An empty
// handle when the runner takes no more tasks.
TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, platform::ForeignWindows& windows,
                            platform::TextClipboard& clipboard);

}  // namespace lq
