#pragma once
// What the group-send window sets and a send reads: the chat list, the send flags and the
// suffix text. The program's state owns them under its one lock; a send works on a copy.
#include <string>
#include <vector>

#include "core/platform/chat_desktop.h"

namespace lq {

// The messenger chat windows that the group send writes to, first found first.
using ChatHandleList = std::vector<platform::WindowHandle>;

// Held only in memory, 0 at every start. A pass sends only when its flag is exactly 1.
struct GroupSendFlags {
  int auto_send = 0;    // RefreshAllPlans ends with the group send
  int three_star = 0;   // the pass of 编辑框_三星收藏夹
  int two_star = 0;     // the pass of 编辑框_二星收藏夹
  int position = 0;     // the pass of 编辑框_定位收藏夹
  int draw_notice = 0;  // the pass of the latest draw's notice
  int suffix = 0;       // the pass of `suffix_text`
  bool operator==(const GroupSendFlags&) const = default;
};

struct GroupSendData {
  GroupSendFlags flags;
  ChatHandleList chat_handles;
  std::string suffix_text;
};

}  // namespace lq
