#include "orchestration/chat_discovery.h"

#include <fnmatch.h>

#include <algorithm>
#include <map>

#include "core/platform/shell_extension.h"

namespace lq {

using platform::ClientWindow;
using platform::DesktopLack;

namespace {
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// The programs as a line names them, with what follows them: all of a short list, the first
// of a long one.
constexpr std::size_t kProgramsNamed = 3;
std::string Named(const std::vector<std::string>& programs) {
  if (programs.size() <= kProgramsNamed) return Joined(programs, "、") + " ";
  const std::vector<std::string> first(programs.begin(), programs.begin() + kProgramsNamed);
  return Joined(first, "、") + " 等 " + std::to_string(programs.size()) + " 个程序";
}

}  // namespace

bool IsProgramWindow(const ClientWindow& window, const std::vector<std::string>& programs) {
  const std::string instance = Lower(window.instance);
  const std::string class_name = Lower(window.class_name);
  return std::any_of(programs.begin(), programs.end(), [&](const std::string& program) {
    const std::string wanted = Lower(program);
    return !wanted.empty() && (wanted == instance || wanted == class_name);
  });
}

bool IsSkippedTitle(const std::string& title, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return fnmatch(pattern.c_str(), title.c_str(), FNM_NOESCAPE | FNM_PATHNAME) == 0;
  });
}

bool IsChatWindow(const ClientWindow& window, const GroupSendSettings& settings) {
  return window.handle != platform::kNoWindow && !window.title.empty() && window.normal &&
         IsProgramWindow(window, settings.programs) && !IsSkippedTitle(window.title, settings.skip_titles);
}

ChatDiscovery DiscoverChats(platform::ChatDesktop& desktop, const ChatHandleList& listed,
                            const GroupSendSettings& settings, bool wayland_session, std::stop_token stop) {
  ChatDiscovery found;
  found.wayland_session = wayland_session;
  found.programs = settings.programs;
  found.lack = desktop.Lack();
  if (found.lack == DesktopLack::NoDisplay || stop.stop_requested()) return found;
  std::map<platform::WindowHandle, ChatListEntry> chats;  // every chat open now
  std::vector<platform::WindowHandle> order;              // in the manager's order
  const std::vector<ClientWindow> windows = desktop.ClientWindows();
  found.other_programs = OtherPrograms(windows, settings.programs);
  for (const ClientWindow& window : windows) {
    if (IsProgramWindow(window, settings.programs)) ++found.program_windows;
    if (!IsChatWindow(window, settings) || chats.count(window.handle) != 0) continue;
    chats[window.handle] = {window.handle, window.title,
                            window.class_name.empty() ? window.instance : window.class_name};
    order.push_back(window.handle);
  }
  // Listed chats that are still open keep their places; the others go.
  for (platform::WindowHandle handle : listed) {
    const auto it = chats.find(handle);
    if (it == chats.end()) continue;
    found.chats.push_back(it->second);
    chats.erase(it);
  }
  for (platform::WindowHandle handle : order)
    if (const auto it = chats.find(handle); it != chats.end()) found.chats.push_back(it->second);
  return found;
}

std::string WaylandNote(DesktopLack native_lack) {
  const std::string only_xwayland = "只能送达在 XWayland 下运行的聊天程序";
  if (const std::string lack = WaylandLackText(native_lack); !lack.empty())
    return only_xwayland + "：" + lack;
  return "Wayland 会话：" + only_xwayland + "，原生 Wayland 程序的窗口无法列出";
}

std::string WaylandLackText(DesktopLack lack, bool entry_writable) {
  // Each names the compositor's own means that is missing, then what the user can do; short
  // enough that the remedy shows in the two lines of 群发设置.
  const std::string or_xwayland = "，或让聊天程序在 XWayland 下运行";
  switch (lack) {
    case DesktopLack::NoNativeWindowList:
      return std::string("混成器不提供列出与激活其他程序窗口的手段，原生 Wayland 程序无法送达；") +
             "请改用 X11 会话或 sway、KWin、GNOME 会话" + or_xwayland;
    case DesktopLack::NoSwayIpc:
      return "sway 的 IPC（SWAYSOCK）没有应答，无法列出与激活窗口；请在 sway 会话中重新打开本程序" +
             or_xwayland;
    case DesktopLack::NoKwinScripting:
      return "KWin 的脚本接口（org.kde.kwin.Scripting）没有应答，无法列出与激活窗口；请重新登录 Plasma 会话" +
             or_xwayland;
    case DesktopLack::NoVirtualKeyboard:
      return "sway 不提供虚拟键盘（zwp_virtual_keyboard_v1），无法按键；请更新 sway" + or_xwayland;
    case DesktopLack::NoFakeInput: {
      const std::string refused = "KWin 不准本程序按键（org_kde_kwin_fake_input";
      if (entry_writable)
        return refused +
               "）：KWin 只准桌面文件写明此接口的程序按键，直接运行的便携副本没有这样的桌面文件；"
               "请点“为本程序写入桌面文件”，再关闭本程序后重新打开" +
               or_xwayland;
      return refused + "，须装有本程序的桌面文件）；请用软件包安装本程序后重新打开" + or_xwayland;
    }
    case DesktopLack::NoShellExtension:
      return std::string(
                 "GNOME Shell 未启用本程序的扩展，原生 Wayland 窗口无法列出与按键；请运行 gnome-extensions "
                 "enable ") +
             platform::kLegacyShellExtension + "（GNOME 45 起为 " + platform::kShellExtension +
             "）后重新打开本程序，刚安装本程序时先注销再登录";
    case DesktopLack::NoDataControl:
      return "混成器不提供剪贴板控制（wlr-data-control），无法粘贴；请更新混成器" + or_xwayland;
    default:
      return "";
  }
}

std::string DiscoverySummary(const ChatDiscovery& d, const std::string& settings_file) {
  if (const std::string wayland_lack = WaylandLackText(d.lack, d.entry_writable); !wayland_lack.empty()) {
    return d.chats.empty() ? "未找到聊天窗口：" + wayland_lack
                           : "找到 " + std::to_string(d.chats.size()) + " 个聊天窗口，但 " + wayland_lack;
  }
  const std::string programs_key = settings_file + " 的 [group_send] programs";
  const std::string skip_key = settings_file + " 的 [group_send] skip_titles";
  const std::string wayland = d.wayland_session ? "（" + WaylandNote(d.native_lack) + "）" : "";
  if (d.lack == DesktopLack::NoDisplay) {
    return d.wayland_session ? "未找到聊天窗口：没有 X 显示（XWayland 未运行）" + wayland
                             : "未找到聊天窗口：没有 X 显示（DISPLAY 未设置或无法连接），无法群发";
  }
  if (d.lack == DesktopLack::NoClientList) {
    return d.wayland_session
               ? "未找到聊天窗口：桌面还没有列出任何 XWayland 窗口（_NET_CLIENT_LIST）" + wayland
               : "未找到聊天窗口：窗口管理器没有提供窗口列表（_NET_CLIENT_LIST），请在支持 EWMH "
                 "的窗口管理器下使用";
  }
  const std::string no_xtest = d.lack == DesktopLack::NoXTest ? "X 服务器没有 XTEST 扩展，无法按键群发"
                               : d.lack == DesktopLack::NoXResource
                                   ? "X 服务器没有 X-Resource 扩展，无法确认会话取走了粘贴内容，不能群发"
                                   : "";
  if (!d.chats.empty()) {
    std::string line = "找到 " + std::to_string(d.chats.size()) + " 个聊天窗口";
    if (!no_xtest.empty()) line += "，但 " + no_xtest;
    return line + wayland;
  }
  std::string line;
  if (d.programs.empty()) {
    line = "未找到聊天窗口：" + programs_key + " 没有列出聊天程序";
  } else if (d.program_windows > 0) {
    line = "未找到聊天窗口：" + Named(d.programs) + "的 " + std::to_string(d.program_windows) +
           " 个窗口都不是会话窗口（在 " + skip_key + " 中修改）";
  } else {
    line = "未找到聊天窗口：没有 " + Named(d.programs) + "的窗口（在 " + programs_key + " 中修改）";
  }
  if (!no_xtest.empty()) line += "；" + no_xtest;
  return line + wayland;
}

}  // namespace lq
