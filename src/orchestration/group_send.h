#pragma once
// The group send: up to five texts pasted, pass by pass, into every chat of ChatHandleList.
#include <functional>
#include <string>
#include <string_view>

#include "core/draws/draw_list.h"
#include "orchestration/chat_handle_list.h"
#include "platform/foreign_windows.h"
#include "platform/text_clipboard.h"

namespace lq {

// Held only in memory, 0 at every start. A pass sends only when its flag is exactly 1.
struct GroupSendFlags {
  int auto_send = 0;    // AutoSendFlag: RefreshAllPlans ends with the group send
  int three_star = 0;   // ThreeStarSendFlag
  int two_star = 0;     // TwoStarSendFlag
  int position = 0;     // PositionSendFlag
  int draw_notice = 0;  // DrawNoticeSendFlag
  int suffix = 0;       // SuffixSendFlag
  bool operator==(const GroupSendFlags&) const = default;
};

// The chat list, the send flags and the suffix text: what the group-send window sets and a
// send reads. The program's state owns them under its one lock; a send works on a copy.
struct GroupSendData {
  GroupSendFlags flags;
  ChatHandleList chat_handles;
  std::string suffix_text;
};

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
  std::string suffix_text;                       // SuffixText
};

// "\r\n" + lottery + period + "期 开奖号码为：【" + number + "】".
std::string BuildDrawNotice(std::string_view lottery, const Draw& latest);

// Whether the handle still names a messenger window with a title (a closed chat's handle
// may have gone to another window since the list was made).
bool IsChatStillOpen(platform::ForeignWindows& windows, platform::WindowHandle handle);

// The five passes, always all five and in order: 三星, 二星, 定位, draw notice, suffix. Two
// sends never overlap (the clipboard is kept and put back around each paste); the lock that
// keeps them apart is the sends' own, which no window takes.
void SendToChats(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                 platform::TextClipboard& clipboard);

// The end of RefreshAllPlans: SendToChats when AutoSendFlag is 1. Returns whether it sent.
bool SendToChatsWhenAutoSend(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                             platform::TextClipboard& clipboard);

}  // namespace lq
