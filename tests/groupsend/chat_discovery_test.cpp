#include "orchestration/chat_discovery.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/memory_desktop.h"

namespace lq {
namespace {

using platform::kInvalidWindow;
using platform::kNoWindow;
using platform::MemoryDesktop;
using platform::WindowHandle;

// Children of these classes, the first one first; "SE:<depth>:<document>" is a "Shell
// Embedding" window with a browser view <depth> levels below it.
WindowHandle AddMessengerWindow(MemoryDesktop& desktop, const std::string& title,
                                const std::vector<std::string>& children, bool document_answers = true) {
  const WindowHandle top = desktop.AddWindow(kNoWindow, "TXGuiFoundation", title);
  for (const std::string& child : children) {
    if (child.rfind("SE:", 0) == 0) {
      const auto second_colon = child.find(':', 3);
      const int depth = std::stoi(child.substr(3, second_colon - 3));
      const WindowHandle embedding = desktop.AddWindow(top, "Shell Embedding");
      const WindowHandle view = desktop.AddChain(embedding, depth, "Internet Explorer_Server");
      desktop.SetDocument(view, child.substr(second_colon + 1), document_answers);
    } else {
      desktop.AddWindow(top, child);
    }
  }
  return top;
}

TEST(ClassifyChatWindow, KindsByTheirChildWindows) {
  struct Case {
    const char* what;
    std::vector<std::string> children;
    ChatWindowKind kind;
  };
  const Case cases[] = {
      {"browser with a chat page", {"SE:2:产品交流群", "TXEdit"}, ChatWindowKind::GroupChat},
      {"browser with an empty title", {"SE:2:", "TXEdit"}, ChatWindowKind::GroupChat},
      {"browser showing the profile", {"SE:2:对方资料", "TXEdit"}, ChatWindowKind::TemporaryChat},
      {"browser as the only child", {"SE:1:对方资料"}, ChatWindowKind::TemporaryChat},
      {"browser view ten levels down", {"SE:10:对方资料"}, ChatWindowKind::TemporaryChat},
      {"browser view eleven levels down", {"SE:11:对方资料"}, ChatWindowKind::GroupChat},
      {"other first child with siblings", {"TXRichEdit", "TXEdit"}, ChatWindowKind::FriendChat},
      {"no children at all", {}, ChatWindowKind::FriendChat},
      {"messenger first child", {"TXGuiFoundation", "TXEdit"}, ChatWindowKind::MessageBox},
      {"messenger only child", {"TXGuiFoundation"}, ChatWindowKind::MessageBox},
      {"edit first, three children", {"TXEdit", "A", "B"}, ChatWindowKind::MyProfile},
      {"edit first, fourth not a browser",
       {"TXEdit", "A", "B", "C", "Shell Embedding"},
       ChatWindowKind::MyProfile},
      {"edit first, fourth a browser",
       {"TXEdit", "A", "B", "Shell Embedding"},
       ChatWindowKind::MessageManager},
      {"edit as the only child", {"TXEdit"}, ChatWindowKind::MainWindow},
      {"one child of another class", {"TXWidget"}, ChatWindowKind::MainWindow},
      {"one child without a class", {""}, ChatWindowKind::MainWindow},
  };
  for (const Case& c : cases) {
    MemoryDesktop desktop;
    const WindowHandle window = AddMessengerWindow(desktop, "t", c.children);
    EXPECT_EQ(ClassifyChatWindow(desktop, window), c.kind) << c.what;
  }
}

TEST(ClassifyChatWindow, BrowserThatDoesNotAnswerCountsAsGroupChat) {
  MemoryDesktop desktop;
  const WindowHandle window = AddMessengerWindow(desktop, "t", {"SE:3:对方资料"}, /*document_answers=*/false);
  EXPECT_EQ(ClassifyChatWindow(desktop, window), ChatWindowKind::GroupChat);
}

TEST(FindIeServerWindow, LooksAtTheStartAndTenLevelsBelow) {
  MemoryDesktop desktop;
  const WindowHandle start = desktop.AddWindow(kNoWindow, "Shell Embedding");
  EXPECT_EQ(FindIeServerWindow(desktop, start), kInvalidWindow);  // no view at all
  const WindowHandle view10 = desktop.AddChain(start, 10, "Internet Explorer_Server");
  EXPECT_EQ(FindIeServerWindow(desktop, start), view10);
  EXPECT_EQ(FindIeServerWindow(desktop, view10), view10);  // the start window itself

  const WindowHandle deep_start = desktop.AddWindow(kNoWindow, "Shell Embedding");
  desktop.AddChain(deep_start, 11, "Internet Explorer_Server");
  EXPECT_EQ(FindIeServerWindow(desktop, deep_start), kInvalidWindow);
  EXPECT_FALSE(HtmlDocumentFromWindow(desktop, kInvalidWindow).has_value());
  EXPECT_FALSE(HtmlDocumentFromWindow(desktop, start).has_value());  // not a browser view
}

TEST(ChatWindowKindText, SevenTexts) {
  const char* texts[] = {"群会话", "好友会话", "临时会话", "消息盒子", "我的资料", "主窗口", "消息管理器"};
  for (int i = 0; i < kChatWindowKindCount; ++i) {
    EXPECT_EQ(ChatWindowKindText(static_cast<ChatWindowKind>(i)), texts[i]);
  }
}

TEST(CollectChatWindow, OnlyTitledMessengerChats) {
  MemoryDesktop desktop;
  const WindowHandle group = AddMessengerWindow(desktop, "Group", {"SE:2:chat"});
  const WindowHandle menu = AddMessengerWindow(desktop, "TXMenuWindow", {});
  const WindowHandle floating = AddMessengerWindow(desktop, "TXFloatingWnd", {"SE:2:chat"});
  const WindowHandle untitled = AddMessengerWindow(desktop, "", {"TXRichEdit", "TXEdit"});
  const WindowHandle main = AddMessengerWindow(desktop, "Main", {"TXWidget"});
  const WindowHandle box = AddMessengerWindow(desktop, "Box", {"TXGuiFoundation"});
  const WindowHandle other = desktop.AddWindow(kNoWindow, "Notepad", "Friend");
  const WindowHandle friend_chat = AddMessengerWindow(desktop, "Friend", {});
  const WindowHandle temp = AddMessengerWindow(desktop, "Stranger", {"SE:1:对方资料"});

  ChatHandleList list;
  for (WindowHandle w : {group, menu, floating, untitled, main, box, other, friend_chat, temp, kNoWindow})
    CollectChatWindow(desktop, w, list);
  EXPECT_EQ(list, (ChatHandleList{group, friend_chat, temp}));
  CollectChatWindow(desktop, group, list);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(IsChatListed(list, temp));
  EXPECT_FALSE(IsChatListed(list, main));
}

class DiscoveryTest : public ::testing::Test {
 protected:
  MemoryDesktop desktop;
  ChatHandleList list;
  ChatListRows rows;
};

TEST_F(DiscoveryTest, NoMessengerLeavesTheListEmpty) {
  desktop.AddWindow(kNoWindow, "Notepad", "x");
  RunChatDiscovery(desktop, list, rows);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(rows.RowCount(), 0);
}

TEST_F(DiscoveryTest, FillsRowsInOrderAndTwiceChangesNothing) {
  const WindowHandle a = AddMessengerWindow(desktop, "Group A", {"SE:2:A"});
  AddMessengerWindow(desktop, "Main", {"TXWidget"});
  const WindowHandle b = AddMessengerWindow(desktop, "Friend B", {});
  const WindowHandle c = AddMessengerWindow(desktop, "Temp C", {"SE:2:对方资料", "TXEdit"});
  RunChatDiscovery(desktop, list, rows);
  EXPECT_EQ(list, (ChatHandleList{a, b, c}));
  const std::vector<ChatListRow> expected = {
      {"Group A", "群会话", 0}, {"Friend B", "好友会话", 1}, {"Temp C", "临时会话", 2}};
  EXPECT_EQ(rows.Rows(), expected);
  RunChatDiscovery(desktop, list, rows);
  EXPECT_EQ(list, (ChatHandleList{a, b, c}));
  EXPECT_EQ(rows.Rows(), expected);

  // A chat opened later is appended after the listed ones, which keep their places.
  const WindowHandle d = AddMessengerWindow(desktop, "Friend D", {});
  desktop.SetTitle(a, "Group A renamed");
  RunChatDiscovery(desktop, list, rows);
  EXPECT_EQ(list, (ChatHandleList{a, b, c, d}));
  EXPECT_EQ(rows.Rows()[0].chat, "Group A renamed");
  EXPECT_EQ(rows.Rows()[3], (ChatListRow{"Friend D", "好友会话", 1}));
}

TEST_F(DiscoveryTest, PruneDropsTwoAdjacentClosedChatsAtOnce) {
  const WindowHandle a = AddMessengerWindow(desktop, "A", {});
  const WindowHandle b = AddMessengerWindow(desktop, "B", {});
  const WindowHandle c = AddMessengerWindow(desktop, "C", {});
  const WindowHandle d = AddMessengerWindow(desktop, "D", {});
  RunChatDiscovery(desktop, list, rows);
  desktop.Destroy(b);
  desktop.Destroy(c);
  PruneChatList(desktop, list, rows);
  EXPECT_EQ(list, (ChatHandleList{a, d}));
  ASSERT_EQ(rows.RowCount(), 2);
  EXPECT_EQ(rows.CellText(0, 0), "A");
  EXPECT_EQ(rows.CellText(1, 0), "D");
}

TEST_F(DiscoveryTest, PruneWithFewerRowsThanHandles) {
  const WindowHandle a = AddMessengerWindow(desktop, "A", {});
  const WindowHandle b = AddMessengerWindow(desktop, "B", {});
  list = {a, b};
  rows.AppendRow();
  rows.SetCellText(0, 0, "A");
  desktop.Destroy(b);
  PruneChatList(desktop, list, rows);
  EXPECT_EQ(list, (ChatHandleList{a}));
  EXPECT_EQ(rows.RowCount(), 1);
}

TEST(ResizeChatList, ExactCountWithEmptyCells) {
  ChatListRows rows;
  for (int count : {3, 1, 0, 2}) {
    for (int row = 0; row < rows.RowCount(); ++row) rows.SetCellText(row, 0, "old");
    ResizeChatList(rows, count);
    ASSERT_EQ(rows.RowCount(), count);
    for (int row = 0; row < count; ++row) {
      EXPECT_EQ(rows.CellText(row, 0), "");
      EXPECT_EQ(rows.CellText(row, 1), "");
    }
  }
}

}  // namespace
// The browser view of a chat made by AddMessengerWindow with an "SE:" child first.
WindowHandle BrowserView(MemoryDesktop& desktop, WindowHandle chat) {
  return FindIeServerWindow(desktop, desktop.FirstChild(chat));
}

bool WaitForWaitingSender(const MemoryDesktop& desktop) {
  return desktop.WaitForWaitingSenders(1, std::chrono::minutes(1));
}

// The discovery in steps, with a chat whose browser hangs: the list handed over while it
// waits holds the chats found so far; once it answers, the last list is the one the whole
// discovery makes; a stop ends the wait at once and hands nothing more over.
TEST_F(DiscoveryTest, StepsHandOverTheListAsChatsAnswerAndEndAsTheWholeDiscovery) {
  const WindowHandle gone = AddMessengerWindow(desktop, "Closed", {"TXRichEdit", "TXEdit"});
  const WindowHandle old = AddMessengerWindow(desktop, "Friend", {"TXRichEdit", "TXEdit"});
  desktop.Destroy(gone);
  const WindowHandle group = AddMessengerWindow(desktop, "Group", {"SE:2:产品群"});
  const WindowHandle stranger = AddMessengerWindow(desktop, "Stranger", {"SE:1:对方资料"});
  const WindowHandle view = BrowserView(desktop, stranger);
  desktop.SetHolds(view, true);

  const ChatHandleList listed{gone, old};
  std::mutex mutex;
  std::vector<ChatListEntries> handed;
  const auto keep = [&](const ChatListEntries& entries) {
    std::lock_guard lock(mutex);
    handed.push_back(entries);
  };
  bool ended = false;
  std::thread discovery([&] { ended = DiscoverChats(desktop, listed, keep); });
  ASSERT_TRUE(WaitForWaitingSender(desktop));
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(handed.back(), (ChatListEntries{{gone, "", std::nullopt},
                                              {old, "Friend", std::nullopt},
                                              {group, "Group", ChatWindowKind::GroupChat}}));
  }
  desktop.SetHolds(view, false);
  discovery.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(handed.back(), (ChatListEntries{{old, "Friend", ChatWindowKind::FriendChat},
                                            {group, "Group", ChatWindowKind::GroupChat},
                                            {stranger, "Stranger", ChatWindowKind::TemporaryChat}}));
  ChatHandleList whole = listed;
  RunChatDiscovery(desktop, whole, rows);
  ChatListRows stepped;
  ShowChatEntries(stepped, handed.back());
  EXPECT_EQ(whole, (ChatHandleList{old, group, stranger}));
  EXPECT_EQ(stepped.Rows(), rows.Rows());

  desktop.SetHolds(view, true);
  std::stop_source stop;
  handed.clear();
  std::thread again([&] { ended = DiscoverChats(desktop, {old}, keep, stop.get_token()); });
  ASSERT_TRUE(WaitForWaitingSender(desktop));
  std::size_t before = 0;
  {
    std::lock_guard lock(mutex);
    before = handed.size();
  }
  stop.request_stop();
  again.join();
  EXPECT_FALSE(ended);
  EXPECT_EQ(handed.size(), before);
  EXPECT_EQ(desktop.WaitingSenders(), 0);
}

}  // namespace lq
