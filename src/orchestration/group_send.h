#pragma once
// The group send: up to five texts pasted, pass by pass, into every chat of ChatHandleList.
#include <functional>
#include <mutex>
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

// What a send reads. Every source is read afresh for each chat; none may touch a widget
// (a send can run on a worker thread). The flags, the list and the suffix text are read
// while GroupSendLock() is held.
struct GroupSendInputs {
  const GroupSendFlags& flags;
  const ChatHandleList& chat_handles;
  std::function<std::string()> three_star_text;  // what 编辑框_三星收藏夹 shows
  std::function<std::string()> two_star_text;    // what 编辑框_二星收藏夹 shows
  std::function<std::string()> position_text;    // what 编辑框_定位收藏夹 shows
  std::function<std::string()> lottery_text;     // the text of 组合框_开奖
  std::function<Draw()> latest_draw;             // row 0 of DrawList; empty cells when none
  const std::string& suffix_text;                // SuffixText
};

// Held by every send from start to end, and by whoever changes the chat list, the flags or
// the suffix text: two sends never overlap, and nothing changes under a running send.
std::mutex& GroupSendLock();

// "\r\n" + lottery + period + "期 开奖号码为：【" + number + "】".
std::string BuildDrawNotice(std::string_view lottery, const Draw& latest);

// Whether the handle still names a messenger window with a title (a closed chat's handle
// may have gone to another window since the list was made).
bool IsChatStillOpen(platform::ForeignWindows& windows, platform::WindowHandle handle);

// The five passes, always all five and in order: 三星, 二星, 定位, draw notice, suffix.
void SendToChats(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                 platform::TextClipboard& clipboard);

// The end of RefreshAllPlans: SendToChats when AutoSendFlag is 1. Returns whether it sent.
bool SendToChatsWhenAutoSend(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                             platform::TextClipboard& clipboard);

}  // namespace lq
