#include "orchestration/chat_discovery.h"

#include <gtest/gtest.h>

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

// Which windows are chats, with the default settings: HexChat channel windows, chats of the
// other programs by WM_CLASS instance or class in any case; not the programs' own windows, not
// dialogs, not untitled windows, not other programs.
TEST_F(ChatDiscoveryTest, ChatsAreTitledNormalWindowsOfTheListedPrograms) {
  const struct {
    const char* class_name;
    const char* instance;
    const char* title;
    bool normal;
    bool chat;
  } cases[] = {
      {"Hexchat", "hexchat", "tester @ irc.test / #alpha - HexChat", true, true},
      {"Hexchat", "hexchat", "tester @ irc.test / bob - HexChat", true, true},  // a private chat
      {"Hexchat", "hexchat", "tester @ irc.test /  - HexChat", true, false},    // a server window
      {"Hexchat", "hexchat", "tester @ lqtest - HexChat", true, false},         // one of a network
      {"Hexchat", "hexchat", "tester @ lqtest / #a/b - HexChat", true, true},   // '/' in a channel
      {"Hexchat", "hexchat", "HexChat", true, false},                           // not connected yet
      {"Hexchat", "hexchat", "Network List - HexChat", false, false},
      {"Hexchat", "hexchat", "", true, false},
      {"Hexchat", "hexchat", "tester @ irc.test / #alpha - HexChat", false, false},  // a dialog
      {"QQ", "qq", "产品交流群", true, true},
      {"QQ", "qq", "QQ", true, false},  // the main and login window
      {"wechat", "wechat", "文件传输助手", true, true},
      {"TelegramDesktop", "telegram-desktop", "Telegram", true, true},
      {"TelegramDesktop", "telegram-desktop", "Media viewer", true, false},
      {"Mousepad", "mousepad", "产品交流群", true, false},
      {"XTerm", "hexchat", "an xterm named hexchat", true, true},  // the instance counts too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + " / " + c.title);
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
  const WindowHandle c = desktop.AddWindow("TelegramDesktop", "Telegram", "telegram-desktop");
  const ChatDiscovery first = Discover();
  EXPECT_EQ(Rows(first), (ChatListEntries{{a, "me @ n / #a - HexChat", "Hexchat"},
                                          {b, "群B", "QQ"},
                                          {c, "Telegram", "TelegramDesktop"}}));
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

TEST_F(ChatDiscoveryTest, TheSummarySaysHowManyOrWhyNone) {
  EXPECT_EQ(
      DiscoverySummary(Discover()),
      "未找到聊天窗口：没有 QQ、WeChat、TelegramDesktop、telegram-desktop、Hexchat 的窗口（在 lqycq.ini "
      "[group_send] programs 中修改）");
  EXPECT_EQ(
      DiscoverySummary(Discover({}, true)),
      "未找到聊天窗口：没有 QQ、WeChat、TelegramDesktop、telegram-desktop、Hexchat 的窗口（在 lqycq.ini "
      "[group_send] programs 中修改）；Wayland 会话中只能找到在 XWayland 下运行的程序窗口");
  desktop.AddWindow("QQ", "QQ", "qq");
  desktop.AddWindow("Hexchat", "Network List - HexChat", "hexchat", false);
  EXPECT_EQ(
      DiscoverySummary(Discover()),
      "未找到聊天窗口：QQ、WeChat、TelegramDesktop、telegram-desktop、Hexchat 的 2 个窗口都不是会话窗口（在 "
      "lqycq.ini [group_send] skip_titles 中修改）");
  desktop.AddWindow("QQ", "群1", "qq");
  desktop.AddWindow("QQ", "群2", "qq");
  EXPECT_EQ(DiscoverySummary(Discover()), "找到 2 个聊天窗口");
  EXPECT_EQ(DiscoverySummary(Discover({}, true)),
            "找到 2 个聊天窗口（Wayland 会话：只列出在 XWayland 下运行的程序）");
  desktop.SetLack(DesktopLack::NoXTest);
  EXPECT_EQ(DiscoverySummary(Discover()), "找到 2 个聊天窗口，但 X 服务器没有 XTEST 扩展，无法按键群发");
  desktop.SetLack(DesktopLack::NoXResource);
  EXPECT_EQ(DiscoverySummary(Discover()),
            "找到 2 个聊天窗口，但 X 服务器没有 X-Resource 扩展，无法确认会话取走了粘贴内容，不能群发");
  desktop.SetLack(DesktopLack::NoClientList);
  EXPECT_EQ(Discover().chats.size(), 0u);
  EXPECT_EQ(
      DiscoverySummary(Discover()),
      "未找到聊天窗口：窗口管理器没有提供窗口列表（_NET_CLIENT_LIST），请在支持 EWMH 的窗口管理器下使用");
  desktop.SetLack(DesktopLack::NoDisplay);
  EXPECT_EQ(DiscoverySummary(Discover()),
            "未找到聊天窗口：没有 X 显示（DISPLAY 未设置或无法连接），无法群发");
  EXPECT_EQ(DiscoverySummary(Discover({}, true)),
            "未找到聊天窗口：没有 X 显示（XWayland）；Wayland 会话中只能找到在 XWayland 下运行的程序窗口");
  settings.programs.clear();
  desktop.SetLack(DesktopLack::Reachable);
  EXPECT_EQ(DiscoverySummary(Discover()), "未找到聊天窗口：lqycq.ini [group_send] programs 没有列出聊天程序");
}

}  // namespace
}  // namespace lq
