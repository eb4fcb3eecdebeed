#pragma once
// The send against the in-memory desktop: two chats (HexChat and QQ) beside the user's own
// window, five passes with their texts, and what the send told of its waits.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/jobs/task_runner.h"
#include "orchestration/group_send.h"
#include "platform/memory_desktop.h"

namespace lq {

inline const std::string kNotice = "\n重庆时时彩180412023期 开奖号码为：【12345】";

class GroupSendTest : public ::testing::Test {
 protected:
  GroupSendInputs Inputs() {
    return GroupSendInputs{
        .flags = flags,
        .chat_handles = chats,
        .three_star_text =
            [this] {
              ++reads;
              return three_star;
            },
        .two_star_text = [this] { return two_star; },
        .position_text = [this] { return position; },
        .lottery_text = [this] { return lottery; },
        .latest_draw = [this] { return draws.Rows().empty() ? Draw{} : draws.Rows().front(); },
        .suffix_text = suffix,
        .chat_titles = Titles(),
        .user_wait = [this](bool now_waiting) { waiting += now_waiting ? 1 : 0; },
    };
  }
  // Each chat's title as listed: what the manager shows now.
  ChatTitles Titles() {
    ChatTitles titles;
    for (const platform::ClientWindow& window : desktop.ClientWindows()) titles[window.handle] = window.title;
    return titles;
  }
  GroupSendReport Send() { return SendToChats(Inputs(), desktop, clipboard, settings, cancel); }

  platform::MemoryClipboard clipboard;
  platform::MemoryDesktop desktop{&clipboard};
  platform::WindowHandle user = desktop.AddWindow("Mousepad", "笔记");
  platform::WindowHandle a = desktop.AddWindow("Hexchat", "me @ n / #a - HexChat", "hexchat");
  platform::WindowHandle b = desktop.AddWindow("QQ", "群B", "qq");
  GroupSendFlags flags{
      .auto_send = 0, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1};
  ChatHandleList chats{a, b};
  GroupSendSettings settings;
  std::string three_star = "三星计划\r\n第二行", two_star = "二星计划", position = "定位计划";
  std::string lottery = "重庆时时彩";
  std::string suffix = "广告";
  DrawList draws;
  CancelToken cancel;
  int reads = 0;
  std::atomic<int> waiting{0};  // how often the send said it waits for the user
};

}  // namespace lq
