#include "orchestration/group_send.h"

#include <condition_variable>
#include <memory>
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
                 platform::TextClipboard& clipboard, const CancelToken& cancel) {
  auto chat = std::make_unique<ChatWindow>(windows, clipboard, cancel.StopToken());
  if (inputs.flags.*pass.flag == 1) {
    const ChatHandleList handles = inputs.chat_handles;  // the chats as the pass starts
    for (WindowHandle handle : handles) {
      if (cancel.IsCancelled()) break;
      if (!IsChatStillOpen(windows, handle)) continue;
      chat->SetHandle(handle);
      const std::string text = pass.text(inputs);
      // A chat that did not take the text gets no Enter: it would send what it held.
      if (chat->PasteText(text)) chat->PressEnter();
    }
  }
}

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
                 platform::TextClipboard& clipboard, const CancelToken& cancel) {
  if (!Turns().Take(cancel.StopToken())) return;
  // The turn goes back however the send ends, a throw included.
  struct TurnGiver {
    ~TurnGiver() { Turns().Give(); }
  } give_back;
  for (const SendPass& pass : kPasses) {
    if (cancel.IsCancelled()) break;
    RunSendPass(pass, inputs, windows, clipboard, cancel);
  }
}

bool SendToChatsWhenAutoSend(const GroupSendInputs& inputs, platform::ForeignWindows& windows,
                             platform::TextClipboard& clipboard, const CancelToken& cancel) {
  if (inputs.flags.auto_send != 1) return false;
  SendToChats(inputs, windows, clipboard, cancel);
  return true;
}

TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, platform::ForeignWindows& windows,
                            platform::TextClipboard& clipboard) {
  return tasks.Start("群发", [inputs = std::move(inputs), &windows, &clipboard](const CancelToken& cancel) {
    SendToChats(inputs, windows, clipboard, cancel);
  });
}

}  // namespace lq
