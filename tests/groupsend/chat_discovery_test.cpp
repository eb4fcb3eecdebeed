#include "orchestration/chat_discovery.h"

#include <gtest/gtest.h>

#include "orchestration/group_send.h"
#include "platform/memory_desktop.h"

namespace lq {
namespace {

using platform::DesktopLack;
using platform::MemoryDesktop;
using platform::WindowHandle;

ChatListEntries Rows(const ChatDiscovery& found) { return found.chats; }

class ChatDiscoveryTest : public ::testing::Test {
 protected:
  ChatDiscovery Discover(const ChatHandleList& listed = {}, bool wayland = false) {
    return DiscoverChats(desktop, listed, settings, wayland);
  }
  ChatHandleList Handles(const ChatDiscovery& found) {
    ChatHandleList handles;
    for (const ChatListEntry& e : found.chats) handles.push_back(e.handle);
    return handles;
  }

  MemoryDesktop desktop;
  GroupSendSettings settings;  // the defaults of lqycq.ini
};

// Which windows are chats, with the default settings: the WM_CLASS and titles the chat
// programs' own windows carry on a Linux desktop (as their packages and users' window rules
// show them), matched on instance or class in any case; not the programs' own windows, not
// dialogs, not untitled windows, not other programs.
TEST_F(ChatDiscoveryTest, ChatsAreTitledNormalWindowsOfTheListedPrograms) {
  const struct {
    const char* instance;
    const char* class_name;
    const char* title;
    bool normal;
    bool chat;
  } cases[] = {
      // QQ 3.x: a chat double-clicked into a window of its own; the main window, the picture
      // viewer and the chat history are not chats.
      {"qq", "QQ", "产品交流群", true, true},
      {"qq", "QQ", "张三", true, true},
      {"qq", "QQ", "QQ", true, false},
      {"qq", "QQ", "图片查看器", true, false},
      {"qq", "QQ", "与产品交流群的聊天记录", true, false},
      {"qq", "QQ", "", true, false},
      // WeChat 4.x: chats opened in windows of their own; main window, previews, popups.
      {"wechat", "wechat", "文件传输助手", true, true},
      {"wechat", "wechat", "计划交流群(58)", true, true},
      {"wechat", "wechat", "微信", true, false},
      {"wechat", "wechat", "预览", true, false},
      {"wechat", "wechat", "图片和视频", true, false},
      {"wechat", "wechat", "wechat", true, false},
      {"wechat", "WeChat", "文件传输助手", true, true},  // a package that spells it otherwise
      // DingTalk.
      {"com.alibabainc.dingtalk", "com.alibabainc.dingtalk", "研发群", true, true},
      {"com.alibabainc.dingtalk", "com.alibabainc.dingtalk", "钉钉", true, false},
      // WeCom under deepin-wine: its chats and untitled helper windows share the class of
      // every Wine program; only the instance tells them.
      {"wxwork.exe", "Wine", "客户群", true, true},
      {"wxwork.exe", "Wine", "企业微信", true, false},
      {"wxwork.exe", "Wine", "", true, false},
      {"notepad.exe", "Wine", "客户群", true, false},  // another Wine program
      // Feishu / Lark, and a package that renames it.
      {"bytedance-feishu", "Bytedance-feishu", "项目群", true, true},
      {"bytedance-feishu", "Bytedance-feishu", "飞书", true, false},
      {"feishu", "feishu", "项目群", true, true},
      {"bytedance-feishu", "Bytedance-feishu", "Lark", true, false},
      // Telegram Desktop: the main window (with unread chats counted) is none; a chat opened
      // in a window of its own is one.
      {"telegram-desktop", "TelegramDesktop", "Telegram", true, false},
      {"telegram-desktop", "TelegramDesktop", "Telegram (3)", true, false},
      {"telegram-desktop", "TelegramDesktop", "Media viewer", true, false},
      {"telegram-desktop", "TelegramDesktop", "计划频道", true, true},
      // HexChat.
      {"hexchat", "Hexchat", "tester @ irc.test / #alpha - HexChat", true, true},
      {"hexchat", "Hexchat", "tester @ irc.test / bob - HexChat", true, true},  // a private chat
      {"hexchat", "Hexchat", "tester @ irc.test /  - HexChat", true, false},    // a server window
      {"hexchat", "Hexchat", "tester @ lqtest - HexChat", true, false},         // one of a network
      {"hexchat", "Hexchat", "tester @ lqtest / #a/b - HexChat", true, true},   // '/' in a channel
      {"hexchat", "Hexchat", "HexChat", true, false},                           // not connected yet
      {"hexchat", "Hexchat", "Network List - HexChat", false, false},
      {"hexchat", "Hexchat", "", true, false},
      {"hexchat", "Hexchat", "tester @ irc.test / #alpha - HexChat", false, false},  // a dialog
      // Other programs, whatever their titles.
      {"mousepad", "Mousepad", "产品交流群", true, false},
      {"xterm", "XTerm", "QQ", true, false},
      {"hexchat", "XTerm", "an xterm named hexchat", true, true},  // the instance counts too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.instance) + " " + c.class_name + " / " + c.title);
    platform::ClientWindow window{0x1000, c.title, c.instance, c.class_name, c.normal};
    EXPECT_EQ(IsChatWindow(window, settings), c.chat);
  }
}

TEST_F(ChatDiscoveryTest, PatternsAndProgramsFollowTheSettings) {
  EXPECT_TRUE(IsSkippedTitle("nick @ net /  - HexChat", {"* /  - HexChat"}));
  EXPECT_FALSE(IsSkippedTitle("nick @ net / #c - HexChat", {"* /  - HexChat"}));
  EXPECT_TRUE(IsSkippedTitle("群1", {"群?"}));
  EXPECT_FALSE(IsSkippedTitle("hexchat", {"HexChat"}));  // titles keep their case
  // "*" and "?" stop at '/': a pattern without one matches no title with one.
  EXPECT_TRUE(IsSkippedTitle("nick @ net - HexChat", {"* @ * - HexChat"}));
  EXPECT_FALSE(IsSkippedTitle("nick @ net / #c - HexChat", {"* @ * - HexChat"}));
  EXPECT_FALSE(IsSkippedTitle("a/b", {"a?b"}));
  EXPECT_TRUE(IsSkippedTitle("看图/1", {"看图/*"}));
  platform::ClientWindow mine{0x1000, "聊天", "my-chat", "MyChat", true};
  EXPECT_FALSE(IsChatWindow(mine, settings));
  settings.programs = {"mychat"};
  EXPECT_TRUE(IsChatWindow(mine, settings));
  settings.skip_titles = {"聊*"};
  EXPECT_FALSE(IsChatWindow(mine, settings));
}

// The list keeps its rules: the manager's order for new chats, appended after those listed;
// closed ones dropped; a discovery without change changes nothing; the 类型 column names the
// program.
TEST_F(ChatDiscoveryTest, ListedChatsKeepTheirPlacesNewOnesFollowClosedOnesGo) {
  const WindowHandle a = desktop.AddWindow("Hexchat", "me @ n / #a - HexChat", "hexchat");
  desktop.AddWindow("Hexchat", "me @ n /  - HexChat", "hexchat");
  const WindowHandle b = desktop.AddWindow("QQ", "群B", "qq");
  desktop.AddWindow("Mousepad", "群C");
  const WindowHandle c = desktop.AddWindow("TelegramDesktop", "计划频道", "telegram-desktop");
  const ChatDiscovery first = Discover();
  EXPECT_EQ(Rows(first), (ChatListEntries{{a, "me @ n / #a - HexChat", "Hexchat"},
                                          {b, "群B", "QQ"},
                                          {c, "计划频道", "TelegramDesktop"}}));
  EXPECT_EQ(Discover(Handles(first)), first);

  // c listed first by an earlier discovery; b closed; a new chat d.
  desktop.Close(b);
  const WindowHandle d = desktop.AddWindow("Hexchat", "me @ n / #d - HexChat", "hexchat");
  const ChatDiscovery second = Discover({c, b, a});
  EXPECT_EQ(Handles(second), (ChatHandleList{c, a, d}));
  // Two neighbours closed at once both go.
  desktop.Close(c);
  desktop.Close(a);
  EXPECT_EQ(Handles(Discover(Handles(second))), ChatHandleList{d});
}

// Each line says how many chats, or why none and where the lists are changed (the settings
// file's full path); on a Wayland session every line says what such a session reaches.
TEST_F(ChatDiscoveryTest, TheSummarySaysHowManyOrWhyNone) {
  const std::string ini = "/home/user/.config/lqplan/lqycq.ini";
  const std::string wayland =
      "（Wayland 会话：只能送达在 XWayland 下运行的聊天程序，原生 Wayland 程序的窗口无法列出）";
  const auto summary = [&](bool on_wayland) { return DiscoverySummary(Discover({}, on_wayland), ini); };
  settings.programs = {"QQ", "Hexchat"};
  EXPECT_EQ(summary(false),
            "未找到聊天窗口：没有 QQ、Hexchat 的窗口（在 /home/user/.config/lqplan/lqycq.ini 的 [group_send] "
            "programs 中修改）");
  EXPECT_EQ(summary(true), summary(false) + wayland);
  settings.programs = {"QQ", "Hexchat", "wechat", "feishu"};
  EXPECT_EQ(
      summary(false),
      "未找到聊天窗口：没有 QQ、Hexchat、wechat 等 4 个程序的窗口（在 /home/user/.config/lqplan/lqycq.ini 的 "
      "[group_send] programs 中修改）");
  settings.programs = {"QQ", "Hexchat"};
  desktop.AddWindow("QQ", "QQ", "qq");
  desktop.AddWindow("Hexchat", "Network List - HexChat", "hexchat", false);
  EXPECT_EQ(
      summary(false),
      "未找到聊天窗口：QQ、Hexchat 的 2 个窗口都不是会话窗口（在 /home/user/.config/lqplan/lqycq.ini 的 "
      "[group_send] skip_titles 中修改）");
  EXPECT_EQ(summary(true), summary(false) + wayland);
  desktop.AddWindow("QQ", "群1", "qq");
  desktop.AddWindow("QQ", "群2", "qq");
  EXPECT_EQ(summary(false), "找到 2 个聊天窗口");
  EXPECT_EQ(summary(true), "找到 2 个聊天窗口" + wayland);
  desktop.SetLack(DesktopLack::NoXTest);
  EXPECT_EQ(summary(false), "找到 2 个聊天窗口，但 X 服务器没有 XTEST 扩展，无法按键群发");
  desktop.SetLack(DesktopLack::NoXResource);
  EXPECT_EQ(summary(false),
            "找到 2 个聊天窗口，但 X 服务器没有 X-Resource 扩展，无法确认会话取走了粘贴内容，不能群发");
  desktop.SetLack(DesktopLack::NoClientList);
  EXPECT_EQ(Discover().chats.size(), 0u);
  EXPECT_EQ(
      summary(false),
      "未找到聊天窗口：窗口管理器没有提供窗口列表（_NET_CLIENT_LIST），请在支持 EWMH 的窗口管理器下使用");
  // A Wayland session before any X window maps: no advice to change the window manager.
  EXPECT_EQ(summary(true), "未找到聊天窗口：桌面还没有列出任何 XWayland 窗口（_NET_CLIENT_LIST）" + wayland);
  desktop.SetLack(DesktopLack::NoDisplay);
  EXPECT_EQ(summary(false), "未找到聊天窗口：没有 X 显示（DISPLAY 未设置或无法连接），无法群发");
  EXPECT_EQ(summary(true), "未找到聊天窗口：没有 X 显示（XWayland 未运行）" + wayland);
  settings.programs.clear();
  desktop.SetLack(DesktopLack::Reachable);
  EXPECT_EQ(summary(false),
            "未找到聊天窗口：/home/user/.config/lqplan/lqycq.ini 的 [group_send] programs 没有列出聊天程序");
}

// A Wayland compositor that lacks a means of reaching native windows, where X reaches nothing
// either: each line names the compositor's own means missing (never another compositor's) and
// what the user can do, the send's line too.
TEST_F(ChatDiscoveryTest, EachMeansACompositorLacksIsNamed) {
  struct Case {
    DesktopLack lack;
    const char* missing;
    const char* remedy;
  };
  const std::string or_xwayland = "，或让聊天程序在 XWayland 下运行";
  const std::vector<Case> cases = {
      {DesktopLack::NoNativeWindowList, "混成器不提供列出与激活其他程序窗口的手段，原生 Wayland 程序无法送达",
       "请改用 X11 会话或 sway、KWin、GNOME 会话"},
      {DesktopLack::NoSwayIpc, "sway 的 IPC（SWAYSOCK）没有应答，无法列出与激活窗口",
       "请在 sway 会话中重新打开本程序"},
      {DesktopLack::NoKwinScripting, "KWin 的脚本接口（org.kde.kwin.Scripting）没有应答，无法列出与激活窗口",
       "请重新登录 Plasma 会话"},
      {DesktopLack::NoVirtualKeyboard, "sway 不提供虚拟键盘（zwp_virtual_keyboard_v1），无法按键",
       "请更新 sway"},
      {DesktopLack::NoFakeInput, "KWin 不准本程序按键（org_kde_kwin_fake_input，须装有本程序的桌面文件）",
       "请用软件包安装本程序后重新打开"},
      {DesktopLack::NoDataControl, "混成器不提供剪贴板控制（wlr-data-control），无法粘贴", "请更新混成器"},
  };

  settings.programs = {"QQ"};
  // GNOME Shell without the program's extension: the remedy is to turn it on, by the id the
  // shell's version loads.
  desktop.SetLack(DesktopLack::NoShellExtension);
  const std::string no_extension =
      "GNOME Shell 未启用本程序的扩展，原生 Wayland 窗口无法列出与按键；请运行 gnome-extensions enable "
      "lqplan-legacy@lqplan.github.io（GNOME 45 起为 "
      "lqplan@lqplan.github.io）后重新打开本程序，刚安装本程序时先注销再登录";
  EXPECT_EQ(DiscoverySummary(Discover({}, true)), "未找到聊天窗口：" + no_extension);
  GroupSendReport unsent;
  unsent.chats = 1;
  unsent.texts = 5;
  unsent.lack = DesktopLack::NoShellExtension;
  EXPECT_EQ(SendReportText(unsent), "群发未进行：" + no_extension);
  for (const Case& c : cases) {
    const std::string text = std::string(c.missing) + "；" + c.remedy + or_xwayland;
    desktop.SetLack(c.lack);
    EXPECT_EQ(DiscoverySummary(Discover({}, true)), "未找到聊天窗口：" + text);
    GroupSendReport report;
    report.chats = 1;
    report.texts = 5;
    report.lack = c.lack;
    EXPECT_EQ(SendReportText(report), "群发未进行：" + text);
    // One compositor's text never names another's means.
    const bool kwin = c.lack == DesktopLack::NoKwinScripting || c.lack == DesktopLack::NoFakeInput;
    const bool sway = c.lack == DesktopLack::NoSwayIpc || c.lack == DesktopLack::NoVirtualKeyboard;
    EXPECT_EQ(text.find("sway") != std::string::npos, sway || c.lack == DesktopLack::NoNativeWindowList)
        << text;
    EXPECT_EQ(text.find("KWin") != std::string::npos, kwin || c.lack == DesktopLack::NoNativeWindowList)
        << text;
    EXPECT_EQ(text.find("IPC") != std::string::npos, c.lack == DesktopLack::NoSwayIpc) << text;
  }
  // Chats X lists (it lacks a means of its own) are counted, and the compositor's lack named.
  desktop.AddWindow("QQ", "群1", "qq");
  desktop.SetLack(DesktopLack::NoVirtualKeyboard);
  EXPECT_EQ(DiscoverySummary(Discover({}, true)),
            "找到 1 个聊天窗口，但 " + std::string(cases[3].missing) + "；" + cases[3].remedy + or_xwayland);
  // X's own lacks are no compositor's.
  for (DesktopLack lack :
       {DesktopLack::Reachable, DesktopLack::NoDisplay, DesktopLack::NoXTest, DesktopLack::KeysHeldBack})
    EXPECT_EQ(WaylandLackText(lack), "");
  // A copy that can write its own desktop entry is told what it lacks and pointed at the button
  // that writes it; no other lack's line changes for it.
  desktop.SetLack(DesktopLack::NoFakeInput);
  ChatDiscovery portable = Discover({}, true);
  portable.entry_writable = true;
  EXPECT_EQ(
      DiscoverySummary(portable),
      "找到 1 个聊天窗口，但 KWin 不准本程序按键（org_kde_kwin_fake_input）：KWin "
      "只准桌面文件写明此接口的程序按键，直接运行的便携副本没有这样的桌面文件；请点“为本程序写入桌面文件”，"
      "再关闭本程序后重新打开" +
          or_xwayland);
  for (const Case& c : cases) {
    if (c.lack != DesktopLack::NoFakeInput) {
      EXPECT_EQ(WaylandLackText(c.lack, true), WaylandLackText(c.lack));
    }
  }
}

// A Wayland session where X lists its chats and the compositor's own stay out of reach: the X
// chats are counted and kept, and every line names what the compositor lacks and the remedy in
// place of the general note, X's own troubles first as ever; where nothing is known of the
// compositor, the general note stands.
TEST_F(ChatDiscoveryTest, BesideXChatsTheLineSaysWhatKeepsTheNativeOnesOutOfReach) {
  const std::string only_xwayland = "只能送达在 XWayland 下运行的聊天程序：";
  const struct {
    DesktopLack native_lack;
    const char* named;  // in the line, where the lack is the compositor's
  } cases[] = {
      {DesktopLack::NoShellExtension, "gnome-extensions enable lqplan-legacy@lqplan.github.io"},
      {DesktopLack::NoKwinScripting, "org.kde.kwin.Scripting"},
      {DesktopLack::NoFakeInput, "org_kde_kwin_fake_input"},
      {DesktopLack::NoSwayIpc, "SWAYSOCK"},
      {DesktopLack::Reachable, nullptr},
  };
  settings.programs = {"hexchat"};
  const WindowHandle chat = desktop.AddWindow("hexchat", "#alpha", "HexChat");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.native_lack));
    ChatDiscovery found = Discover({}, true);
    found.native_lack = c.native_lack;
    ASSERT_EQ(Handles(found), ChatHandleList{chat});
    const std::string note =
        c.named == nullptr ? WaylandNote() : only_xwayland + WaylandLackText(c.native_lack);
    EXPECT_EQ(WaylandNote(c.native_lack), note);
    if (c.named != nullptr) {
      EXPECT_NE(note.find(c.named), std::string::npos) << note;
    }
    EXPECT_EQ(DiscoverySummary(found), "找到 1 个聊天窗口（" + note + "）");
    // Off Wayland the compositor has nothing to say.
    found.wayland_session = false;
    EXPECT_EQ(DiscoverySummary(found), "找到 1 个聊天窗口");
    // No chat among the X windows, and X without its key extension.
    desktop.SetLack(DesktopLack::NoXTest);
    settings.programs = {"QQ"};
    found = Discover({}, true);
    found.native_lack = c.native_lack;
    EXPECT_EQ(DiscoverySummary(found),
              "未找到聊天窗口：没有 QQ 的窗口（在 lqycq.ini 的 [group_send] programs 中修改）；X 服务器没有 "
              "XTEST 扩展，无法按键群发（" +
                  note + "）");
    desktop.SetLack(DesktopLack::Reachable);
    settings.programs = {"hexchat"};
  }
  // Where X reaches nothing either, the desktop's own lack is the line, said once.
  desktop.Close(chat);
  desktop.SetLack(DesktopLack::NoShellExtension);
  ChatDiscovery none = Discover({}, true);
  none.native_lack = DesktopLack::NoShellExtension;
  EXPECT_EQ(DiscoverySummary(none), "未找到聊天窗口：" + WaylandLackText(DesktopLack::NoShellExtension));
}

// The other programs' windows, one line a program, for the user to add one: titled normal
// windows only, not those of the listed programs, each program once (its case aside).
TEST_F(ChatDiscoveryTest, OtherProgramsAreListedOnceEachWithATitle) {
  desktop.AddWindow("QQ", "群1", "qq");
  desktop.AddWindow("XTerm", "", "xterm");                 // untitled
  desktop.AddWindow("XTerm", "user@host: ~", "xterm");     // the first titled one counts
  desktop.AddWindow("XClock", "xclock", "xclock", false);  // no normal window
  desktop.AddWindow("xterm", "second", "xterm");           // the same program in another case
  desktop.AddWindow("", "no class", "");                   // without WM_CLASS
  desktop.AddWindow("", "only an instance", "lqchat");
  desktop.AddWindow("Mousepad", "笔记.txt", "mousepad");
  EXPECT_EQ(Discover().other_programs, (std::vector<OtherProgram>{{"XTerm", "xterm", "user@host: ~"},
                                                                  {"lqchat", "lqchat", "only an instance"},
                                                                  {"Mousepad", "mousepad", "笔记.txt"}}));
  // Added to the list, a program is no longer an other one, and its windows are chats.
  settings.programs = WithProgram(settings.programs, "Mousepad");
  EXPECT_EQ(WithProgram(settings.programs, "mousepad"), settings.programs);
  EXPECT_EQ(Discover().other_programs.size(), 2u);
  EXPECT_EQ(Discover().chats.size(), 2u);
}

// A browser's app windows share the browser's class: each is offered by its instance as well
// (Chromium's --app names it after the app's address), so the chat alone can be added and the
// browser's other windows stay out.
TEST_F(ChatDiscoveryTest, AnAppWindowIsOfferedByItsInstanceBesideItsClass) {
  desktop.AddWindow("Chromium", "新标签页 - Chromium", "chromium");
  desktop.AddWindow("Chromium", "聊天室", "chat.example.com__room");
  desktop.AddWindow("Chromium", "聊天室 2", "chat.example.com__room");
  desktop.AddWindow("Firefox", "起始页", "Navigator");
  EXPECT_EQ(Discover().other_programs,
            (std::vector<OtherProgram>{{"Chromium", "chromium", "新标签页 - Chromium"},
                                       {"chat.example.com__room", "chat.example.com__room", "聊天室"},
                                       {"Firefox", "Navigator", "起始页"},
                                       {"Navigator", "Navigator", "起始页"}}));
  settings.programs = WithProgram(settings.programs, "chat.example.com__room");
  const ChatDiscovery found = Discover();
  ASSERT_EQ(found.chats.size(), 2u);
  for (const ChatListEntry& chat : found.chats) EXPECT_EQ(chat.title.rfind("聊天室", 0), 0u) << chat.title;
  EXPECT_EQ(found.other_programs.size(), 3u);
}

}  // namespace
}  // namespace lq
