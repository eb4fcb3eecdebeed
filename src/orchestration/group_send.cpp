#include "orchestration/group_send.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "orchestration/chat_discovery.h"

namespace lq {

using platform::ChatClipboard;
using platform::ChatDesktop;
using platform::KeyChord;
using platform::WindowHandle;

namespace {

// One row per pass, in the order they run.
struct SendPass {
  int GroupSendFlags::*flag;
  std::string (*text)(const GroupSendInputs&);
};

std::string Call(const std::function<std::string()>& source) { return source ? source() : std::string(); }

const SendPass kPasses[] = {
    {&GroupSendFlags::three_star, [](const GroupSendInputs& in) { return Call(in.three_star_text); }},
    {&GroupSendFlags::two_star, [](const GroupSendInputs& in) { return Call(in.two_star_text); }},
    {&GroupSendFlags::position, [](const GroupSendInputs& in) { return Call(in.position_text); }},
    {&GroupSendFlags::draw_notice,
     [](const GroupSendInputs& in) {
       return BuildDrawNotice(Call(in.lottery_text), in.latest_draw ? in.latest_draw() : Draw{});
     }},
    {&GroupSendFlags::suffix, [](const GroupSendInputs& in) { return in.suffix_text; }},
};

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

// The turn, given back however the send ends (a throw included).
class HeldTurn {
 public:
  explicit HeldTurn(std::stop_token stop) : held_(Turns().Take(std::move(stop))) {}
  ~HeldTurn() {
    if (held_) Turns().Give();
  }
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_;
};

// What the user had before the send: the clipboard's text and the active window, put back
// when the send ends, however it ends.
class UserDesk {
 public:
  UserDesk(ChatDesktop& desktop, ChatClipboard& clipboard, std::stop_token stop)
      : desktop_(desktop), clipboard_(clipboard), stop_(std::move(stop)) {
    text_ = clipboard_.Text(stop_);
    active_ = desktop_.ActiveWindow();
  }
  ~UserDesk() {
    if (touched_) clipboard_.SetText(text_);
    if (active_ != platform::kNoWindow && desktop_.ActiveWindow() != active_ && desktop_.IsWindow(active_) &&
        desktop_.RequestActivation(active_))
      desktop_.WaitUntilActive(active_, kActivationTimeout, stop_);
  }
  UserDesk(const UserDesk&) = delete;
  UserDesk& operator=(const UserDesk&) = delete;
  void Touched() { touched_ = true; }

 private:
  ChatDesktop& desktop_;
  ChatClipboard& clipboard_;
  std::stop_token stop_;
  std::string text_;
  WindowHandle active_ = platform::kNoWindow;
  bool touched_ = false;
};

// One text (not empty, its line ends the desktop's) into one chat; nullopt when it was sent,
// else why not. No key goes out unless the chat is the active window at that moment.
std::optional<ChatSkip> SendTextToChat(ChatDesktop& desktop, ChatClipboard& clipboard, UserDesk& desk,
                                       WindowHandle chat, const std::string& lf_text, KeyChord send_key,
                                       std::stop_token stop) {
  const auto gone_or = [&](ChatSkip otherwise) {
    return desktop.IsWindow(chat) ? otherwise : ChatSkip::Closed;
  };
  // A press refused while the chat is still the active window: the keyboard lacks the key.
  const auto not_pressed = [&] {
    return desktop.ActiveWindow() == chat ? ChatSkip::NoKey : gone_or(ChatSkip::FocusMoved);
  };
  if (!desktop.IsWindow(chat)) return ChatSkip::Closed;
  desk.Touched();
  if (!clipboard.SetText(lf_text)) return ChatSkip::Clipboard;
  if (desktop.ActiveWindow() != chat) desktop.RequestActivation(chat);
  if (!desktop.WaitUntilActive(chat, kActivationTimeout, stop)) return gone_or(ChatSkip::NotActive);
  const std::uint64_t mark = clipboard.FetchMark();
  if (!desktop.PressKeys(chat, KeyChord::CtrlV)) return not_pressed();
  if (!clipboard.WaitUntilFetchedAfter(mark, chat, kPasteTimeout, stop)) return gone_or(ChatSkip::NotPasted);
  if (!desktop.PressKeys(chat, send_key)) return not_pressed();
  return std::nullopt;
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

std::string WithLinuxLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
    } else {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

GroupSendReport SendToChats(const GroupSendInputs& inputs, ChatDesktop& desktop, ChatClipboard& clipboard,
                            const GroupSendSettings& settings, const CancelToken& cancel) {
  GroupSendReport report;
  const std::stop_token stop = cancel.StopToken();
  const HeldTurn turn(stop);
  if (!turn.Held()) {
    report.cancelled = true;
    return report;
  }
  const ChatHandleList chats = inputs.chat_handles;  // the chats as the send starts
  report.chats = static_cast<int>(chats.size());
  int flagged = 0;
  for (const SendPass& pass : kPasses) flagged += inputs.flags.*pass.flag == 1 ? 1 : 0;
  report.texts = flagged;
  if (chats.empty() || flagged == 0) return report;
  report.lack = desktop.Lack();
  if (report.lack != platform::DesktopLack::Reachable) return report;
  // Keys a desktop holds back would land later wherever the focus then is: none is sent then.
  if (!desktop.KeysArrive(stop)) {
    report.lack =
        stop.stop_requested() ? platform::DesktopLack::Reachable : platform::DesktopLack::KeysHeldBack;
    report.cancelled = stop.stop_requested();
    return report;
  }

  // Each chat's program decides its send key.
  std::map<WindowHandle, KeyChord> send_keys;
  for (const platform::ClientWindow& window : desktop.ClientWindows()) {
    send_keys[window.handle] =
        IsProgramWindow(window, settings.send_with_ctrl_return) ? KeyChord::CtrlReturn : KeyChord::Return;
  }
  std::set<WindowHandle> skipped;
  {
    UserDesk desk(desktop, clipboard, stop);
    for (const SendPass& pass : kPasses) {
      if (inputs.flags.*pass.flag != 1) continue;
      bool any_text = false;  // whether the pass had a text for some chat
      for (WindowHandle chat : chats) {
        if (cancel.IsCancelled()) break;
        // An empty paste followed by Return would send whatever the user had typed in the
        // chat: an empty text goes nowhere.
        const std::string text = WithLinuxLineEnds(pass.text(inputs));
        if (text.empty()) continue;
        any_text = true;
        const auto key = send_keys.find(chat);
        const auto skip = SendTextToChat(desktop, clipboard, desk, chat, text,
                                         key == send_keys.end() ? KeyChord::Return : key->second, stop);
        if (!skip || cancel.IsCancelled()) continue;
        ++report.skips;
        ++report.skips_by_reason[static_cast<int>(*skip)];
        skipped.insert(chat);
      }
      if (!any_text && !cancel.IsCancelled()) ++report.empty_texts;
    }
  }
  report.texts = flagged - report.empty_texts;
  report.cancelled = cancel.IsCancelled();
  report.complete = report.cancelled ? 0 : report.chats - static_cast<int>(skipped.size());
  return report;
}

std::string SendReportText(const GroupSendReport& r) {
  using platform::DesktopLack;
  if (r.lack == DesktopLack::NoDisplay) return "群发未进行：没有 X 显示";
  if (r.lack == DesktopLack::NoClientList)
    return "群发未进行：窗口管理器没有提供窗口列表（_NET_CLIENT_LIST）";
  if (r.lack == DesktopLack::NoXTest) return "群发未进行：X 服务器没有 XTEST 扩展，无法按键";
  if (r.lack == DesktopLack::NoXResource)
    return "群发未进行：X 服务器没有 X-Resource 扩展，无法确认会话取走了粘贴内容";
  if (r.lack == DesktopLack::KeysHeldBack)
    return "群发未进行：桌面尚未允许本程序模拟键盘（按下的键没有立即送到窗口；在 Wayland "
           "桌面上请允许本程序的远程控制或输入请求后再试）";
  if (r.cancelled) return "群发已中止";
  if (r.chats == 0) return "群发：群发名单中没有会话，未发送";
  if (r.texts == 0 && r.empty_texts > 0)
    return "群发：要发送的 " + std::to_string(r.empty_texts) + " 段内容都是空的，未发送";
  if (r.texts == 0) return "群发：没有勾选要发送的内容，未发送";
  std::string line =
      "群发完成：" + std::to_string(r.complete) + " 个会话收到全部 " + std::to_string(r.texts) + " 段内容";
  if (r.empty_texts > 0) line += "（" + std::to_string(r.empty_texts) + " 段内容为空，未发送）";
  if (r.skips == 0) return line;
  static const char* const kReasons[kChatSkipKinds] = {"窗口已关闭",   "窗口未能激活",
                                                       "焦点被移走",   "会话没有取走粘贴内容",
                                                       "剪贴板不可用", "键盘上没有所需的键"};
  std::string why;
  for (int i = 0; i < kChatSkipKinds; ++i) {
    if (r.skips_by_reason[i] == 0) continue;
    why += (why.empty() ? "" : "，") + std::string(kReasons[i]) + " " + std::to_string(r.skips_by_reason[i]) +
           " 次";
  }
  return line + "；" + std::to_string(r.chats - r.complete) + " 个会话有跳过，共跳过 " +
         std::to_string(r.skips) + " 次（" + why + "）";
}

TaskHandle StartSendToChats(TaskRunner& tasks, GroupSendInputs inputs, ChatDesktop& desktop,
                            ChatClipboard& clipboard, GroupSendSettings settings,
                            std::function<void(const GroupSendReport&)> done) {
  return tasks.Start(
      "群发", [inputs = std::move(inputs), &desktop, &clipboard, settings = std::move(settings),
               done = std::move(done)](const CancelToken& cancel) {
        const GroupSendReport report = SendToChats(inputs, desktop, clipboard, settings, cancel);
        if (done) done(report);
      });
}

}  // namespace lq
