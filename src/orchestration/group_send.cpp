#include "orchestration/group_send.h"

#include <mutex>

#include "orchestration/chat_window.h"
#include "orchestration/window_text.h"

namespace lq {

using platform::WindowHandle;

namespace {

// One row per pass, in the order they run.
struct SendPass {
  const char* name;
  int GroupSendFlags::*flag;
  std::string (*text)(const GroupSendInputs&);
};

std::string Call(const std::function<std::string()>& source) { return source ? source() : std::string(); }

const SendPass kPasses[] = {
    {"SendThreeStarFavourites", &GroupSendFlags::three_star,
     [](const GroupSendInputs& in) { return Call(in.three_star_text); }},
    {"SendTwoStarFavourites", &GroupSendFlags::two_star,
     [](const GroupSendInputs& in) { return Call(in.two_star_text); }},
    {"SendPositionFavourites", &GroupSendFlags::position,
     [](const GroupSendInputs& in) { return Call(in.position_text); }},
    {"SendDrawNotice", &GroupSendFlags::draw_notice,
     [](const GroupSendInputs& in) {
       return BuildDrawNotice(Call(in.lottery_text), in.latest_draw ? in.latest_draw() : Draw{});
     }},
    {"SendSuffixText", &GroupSendFlags::suffix, [](const GroupSendInputs& in) { return in.suffix_text; }},
};

void RunSendPass(const SendPass& pass, const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                 platform::TextClipboard& clipboard) {
  auto chat = std::make_unique<ChatWindow>(windows, clipboard);
  if (inputs.flags.*pass.flag == 1) {
    const ChatHandleList handles = inputs.chat_handles;  // the chats as the pass starts
    for (WindowHandle handle : handles) {
      if (!IsChatStillOpen(windows, handle)) continue;
      chat->SetHandle(handle);
      const std::string text = pass.text(inputs);
      // A chat that did not take the text gets no Enter: it would send what it held.
      if (chat->PasteText(text)) chat->PressEnter();
    }
  }
}

// Held by a send from start to end; only sends take it.
std::mutex& SendSerialLock() {
  static std::mutex lock;
  return lock;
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

bool IsChatStillOpen(platform::ForeignWindows& windows, WindowHandle handle) {
  return windows.IsWindow(handle) && ReadClassName(windows, handle) == kMessengerClass &&
         !ReadWindowTitle(windows, handle).empty();
}

void SendToChats(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                 platform::TextClipboard& clipboard) {
  std::lock_guard lock(SendSerialLock());
  for (const SendPass& pass : kPasses) RunSendPass(pass, inputs, windows, clipboard);
}

bool SendToChatsWhenAutoSend(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                             platform::TextClipboard& clipboard) {
  if (inputs.flags.auto_send != 1) return false;
  SendToChats(inputs, windows, clipboard);
  return true;
}

}  // namespace lq
