// The lines that say how a send went: the status bar's line and 群发设置's details.
#include <algorithm>
#include <string>
#include <vector>

#include "orchestration/chat_discovery.h"
#include "orchestration/group_send.h"

namespace lq {

namespace {
const char* const kReasons[kChatSkipKinds] = {"窗口已关闭",
                                              "窗口未能激活",
                                              "焦点被移走",
                                              "会话没有取走粘贴内容",
                                              "剪贴板不可用",
                                              "键盘上没有所需的键",
                                              "键盘被其他程序占用",
                                              "会话已切换",
                                              "聊天程序弹出了确认窗口",
                                              "输入框留有未发送的内容",
                                              "窗口管理器只把窗口标为需要注意，没有激活它",
                                              "会话在前台时您在打字，按键进入了会话的输入框",
                                              "组合键的 Ctrl 在途中丢失，按键没有按原意送达",
                                              "输入框里没有出现粘贴的内容",
                                              "按回车后内容仍在输入框里",
                                              "会话窗口的焦点不在输入框上",
                                              "聊天程序忙，读不到输入框，没有按回车",
                                              "GNOME Shell 的概览打开着，其间不激活任何窗口"};
// What makes such a manager activate the chat.
const char* const kMarkedRemedy =
    "要让窗口管理器激活会话：sway 请在配置中加入 focus_on_window_activation focus，其他窗口管理器请把会话窗口"
    "放到当前工作区，或调低防止窗口抢焦点的级别";

// What the user sees a form of the clipboard as.
std::string FormName(const std::string& target) {
  if (target.rfind("image/", 0) == 0) return "图片";
  if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT" || target == "COMPOUND_TEXT" ||
      target.rfind("text/plain", 0) == 0)
    return "文字";
  if (target == "text/html" || target == "text/rtf" || target == "text/richtext" ||
      target == "application/rtf")
    return "富文本";
  if (target == "text/uri-list" || target == "x-special/gnome-copied-files" ||
      target == "application/x-kde-cutselection")
    return "文件列表";
  return "“" + target + "”格式的内容";
}

// The clause on what of the user's clipboard was not given back, each form named once by why.
std::string ClipboardLostClause(const std::vector<platform::LostTarget>& lost) {
  std::string clause;
  for (const platform::ClipboardLoss why :
       {platform::ClipboardLoss::TooLarge, platform::ClipboardLoss::NoAnswer}) {
    std::vector<std::string> forms;
    for (const platform::LostTarget& target : lost) {
      const std::string form = FormName(target.name);
      if (target.why == why && std::find(forms.begin(), forms.end(), form) == forms.end())
        forms.push_back(form);
    }
    if (forms.empty()) continue;
    std::string named;
    for (const std::string& form : forms) named += (named.empty() ? "" : "、") + form;
    clause += "；剪贴板中的" + named +
              (why == platform::ClipboardLoss::TooLarge ? "过大" : "没有取到（其所属程序没有应答）") +
              "，未能保留";
  }
  return clause;
}

// Each chat whose program holds a text in a prompt, and the chats whose inputs could not be read.
std::string PromptsAndUnproven(const GroupSendReport& r) {
  static const char* const kNumbers[] = {"一", "二", "三", "四", "五"};
  std::string out;
  for (const SkippedChat& chat : r.skipped_chats) {
    if (chat.prompt_text < 1 || chat.prompt_text > 5) continue;
    out += "；“" + chat.title + "”：聊天程序弹出了确认窗口，第" + kNumbers[chat.prompt_text - 1] +
           "段内容还在其中，未发送";
    if (!chat.prompt.empty()) out += "（" + chat.prompt + "）";
  }
  if (r.unproven_chats.empty()) return out;
  std::string names;
  for (const std::string& title : r.unproven_chats)
    names += (names.empty() ? "" : "、") + ("“" + title + "”");
  return out + "；" + names + " 的输入框读不到（桌面的辅助功能未开启或聊天程序不提供），只凭剪贴板确认";
}
std::string SendOutcomeText(const GroupSendReport& r) {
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
  if (const std::string wayland = WaylandLackText(r.lack, r.entry_writable); !wayland.empty())
    return "群发未进行：" + wayland;
  if (r.clipboard_unreadable) return "群发未进行：剪贴板的内容读不出来（其所属程序没有应答），剪贴板保持原样";
  if (r.cancelled) return "群发已中止";
  if (r.chats == 0) return "群发：群发名单中没有会话，未发送";
  if (r.texts == 0 && r.empty_texts > 0)
    return "群发：要发送的 " + std::to_string(r.empty_texts) + " 段内容都是空的，未发送";
  if (r.texts == 0) return "群发：没有勾选要发送的内容，未发送";
  std::string line =
      "群发完成：" + std::to_string(r.complete) + " 个会话收到全部 " + std::to_string(r.texts) + " 段内容";
  if (r.empty_texts > 0) line += "（" + std::to_string(r.empty_texts) + " 段内容为空，未发送）";
  if (r.skips == 0) return line + PromptsAndUnproven(r);
  std::string why;
  for (int i = 0; i < kChatSkipKinds; ++i) {
    if (r.skips_by_reason[i] == 0) continue;
    why += (why.empty() ? "" : "，") + std::string(kReasons[i]) + " " + std::to_string(r.skips_by_reason[i]) +
           " 次";
  }
  line += "；" + std::to_string(r.chats - r.complete) + " 个会话有跳过，共跳过 " + std::to_string(r.skips) +
          " 次（" + why + "）";
  if (r.skips_by_reason[static_cast<int>(ChatSkip::Marked)] > 0) line += "；" + std::string(kMarkedRemedy);
  if (r.skips_by_reason[static_cast<int>(ChatSkip::HeldBack)] > 0) line += "；请离开概览后再发送";
  std::string left;
  for (const SkippedChat& chat : r.skipped_chats)
    // (a prompt of the chat's program holds its text, not the input box)
    if (chat.text_left &&
        std::find(chat.reasons.begin(), chat.reasons.end(), ChatSkip::Prompt) == chat.reasons.end())
      left += (left.empty() ? "" : "、") + ("“" + chat.title + "”");
  if (!left.empty()) line += "；" + left + " 的输入框里还留有未发送的内容";
  line += PromptsAndUnproven(r);
  return line;
}

}  // namespace

std::string SendReportText(const GroupSendReport& r) {
  return SendOutcomeText(r) + ClipboardLostClause(r.clipboard_lost);
}

std::string SendReportDetails(const GroupSendReport& r) {
  std::string details = SendReportText(r);
  for (const SkippedChat& chat : r.skipped_chats) {
    std::string why;
    for (ChatSkip reason : chat.reasons)
      why += (why.empty() ? "" : "，") + std::string(kReasons[static_cast<int>(reason)]);
    details += "\n跳过 “" + chat.title + "”：" + why;
  }
  return details;
}

}  // namespace lq
