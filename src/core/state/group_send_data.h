#pragma once
// What the group-send window sets and a send reads: the chat list, the send flags and the
// suffix text. The program's state owns them under its one lock; a send works on a copy.
#include <map>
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

// Each listed chat's title as the list shows it: the conversation the user chose.
using ChatTitles = std::map<platform::WindowHandle, std::string>;

struct GroupSendData {
  GroupSendFlags flags;
  ChatHandleList chat_handles;
  std::string suffix_text;
  ChatTitles chat_titles;
  // How the last send went: its line and, one a line, each chat it skipped and why.
  std::string last_send_report;
};

}  // namespace lq
