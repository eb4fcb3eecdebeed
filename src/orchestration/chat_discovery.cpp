#include "orchestration/chat_discovery.h"

#include <algorithm>

#include "orchestration/chat_window.h"
#include "orchestration/window_text.h"

namespace lq {

using platform::ForeignWindows;
using platform::HtmlDocument;
using platform::kInvalidWindow;
using platform::kNoWindow;
using platform::WindowHandle;

namespace {
constexpr std::string_view kShellEmbedding = "Shell Embedding";
constexpr std::string_view kIeServer = "Internet Explorer_Server";
constexpr std::string_view kTxEdit = "TXEdit";
constexpr std::string_view kProfileDocument = "对方资料";
constexpr int kMaxBrowserDepth = 10;
constexpr std::chrono::milliseconds kDocumentTimeout{1000};
}  // namespace

std::string_view ChatWindowKindText(ChatWindowKind kind) {
  static constexpr std::string_view kTexts[kChatWindowKindCount] = {
      "群会话", "好友会话", "临时会话", "消息盒子", "我的资料", "主窗口", "消息管理器"};
  const int index = static_cast<int>(kind);
  return index >= 0 && index < kChatWindowKindCount ? kTexts[index] : std::string_view();
}

bool IsCollectedKind(ChatWindowKind kind) {
  return kind == ChatWindowKind::GroupChat || kind == ChatWindowKind::FriendChat ||
         kind == ChatWindowKind::TemporaryChat;
}

namespace {
// The window as a new entry of the list: a messenger chat not yet listed. The listed test
// comes before the classification, which may wait on the chat; the outcome is the same.
std::optional<ChatListEntry> NewChat(ForeignWindows& windows, WindowHandle window, const ChatHandleList& list,
                                     std::stop_token stop) {
  if (window == kNoWindow) return std::nullopt;
  std::string title = ReadWindowTitle(windows, window);
  const std::string class_name = ReadClassName(windows, window);
  if (class_name != kMessengerClass) return std::nullopt;
  if (title == "TXMenuWindow" || title == "TXFloatingWnd" || title.empty()) return std::nullopt;
  if (IsChatListed(list, window)) return std::nullopt;
  const ChatWindowKind kind = ClassifyChatWindow(windows, window, stop);
  if (!IsCollectedKind(kind)) return std::nullopt;
  return ChatListEntry{window, std::move(title), kind};
}
}  // namespace

void CollectChatWindow(ForeignWindows& windows, WindowHandle window, ChatHandleList& list) {
  if (NewChat(windows, window, list, {})) list.push_back(window);
}

bool IsChatListed(const ChatHandleList& list, WindowHandle window) {
  return std::find(list.begin(), list.end(), window) != list.end();
}

ChatWindowKind ClassifyChatWindow(ForeignWindows& windows, WindowHandle window, std::stop_token stop) {
  const WindowHandle first = windows.FirstChild(window);
  const std::string first_class = first == kNoWindow ? std::string() : ReadClassName(windows, first);
  if (first != kNoWindow && first_class == kShellEmbedding) {
    const auto document = GetEmbeddedHtmlDocument(windows, first, stop);
    const std::string title = document ? document->title : std::string();
    return title == kProfileDocument ? ChatWindowKind::TemporaryChat : ChatWindowKind::GroupChat;
  }
  if (first != kNoWindow && first_class == kMessengerClass) return ChatWindowKind::MessageBox;
  if (first != kNoWindow && windows.NextSibling(first) == kNoWindow) return ChatWindowKind::MainWindow;
  if (first == kNoWindow || first_class != kTxEdit) return ChatWindowKind::FriendChat;
  WindowHandle fourth = first;
  for (int step = 0; step < 3 && fourth != kNoWindow; ++step) fourth = windows.NextSibling(fourth);
  const bool browser = fourth != kNoWindow && ReadClassName(windows, fourth) == kShellEmbedding;
  return browser ? ChatWindowKind::MessageManager : ChatWindowKind::MyProfile;
}

std::optional<HtmlDocument> GetEmbeddedHtmlDocument(ForeignWindows& windows, WindowHandle window,
                                                    std::stop_token stop) {
  return HtmlDocumentFromWindow(windows, FindIeServerWindow(windows, window), stop);
}

WindowHandle FindIeServerWindow(ForeignWindows& windows, WindowHandle window) {
  int steps = 0;
  while (ReadClassName(windows, window, kBrowserClassBuffer) != kIeServer) {
    window = window == kNoWindow ? kNoWindow : windows.FirstChild(window);
    if (++steps > kMaxBrowserDepth) return kInvalidWindow;
  }
  return window;
}

std::optional<HtmlDocument> HtmlDocumentFromWindow(ForeignWindows& windows, WindowHandle window,
                                                   std::stop_token stop) {
  if (window == kInvalidWindow || ReadClassName(windows, window, kBrowserClassBuffer) != kIeServer) {
    return std::nullopt;
  }
  const std::uint32_t message = windows.RegisterMessage("WM_HTML_GETOBJECT");
  const auto reply = windows.SendMessage(window, message, 0, 0, kDocumentTimeout, stop);
  return windows.ObjectFromResult(window, reply.result);
}

void PruneChatList(ForeignWindows& windows, ChatHandleList& list, ChatListView& view) {
  ChatHandleList open;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (windows.IsWindow(list[i])) {
      open.push_back(list[i]);
    } else if (static_cast<int>(i) < view.RowCount()) {
      view.SetCellText(static_cast<int>(i), ChatListView::kChatColumn, std::string());
    }
  }
  list.swap(open);
  for (int row = view.RowCount() - 1; row >= 0; --row) {
    if (view.CellText(row, ChatListView::kChatColumn).empty()) view.DeleteRow(row);
  }
}

void FillChatList(ForeignWindows& windows, const ChatHandleList& list, ChatListView& view) {
  ResizeChatList(view, static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int row = static_cast<int>(i);
    const ChatWindowKind kind = ClassifyChatWindow(windows, list[i]);
    view.SetCellText(row, ChatListView::kChatColumn, ReadWindowTitle(windows, list[i]));
    view.SetCellText(row, ChatListView::kKindColumn, std::string(ChatWindowKindText(kind)));
    view.SetRowPicture(row, static_cast<int>(kind));
  }
}

void ResizeChatList(ChatListView& view, int count) {
  while (view.RowCount() < count) view.AppendRow();
  while (view.RowCount() > count) view.DeleteRow(view.RowCount() - 1);
  for (int row = 0; row < view.RowCount(); ++row) {
    view.SetCellText(row, ChatListView::kChatColumn, std::string());
    view.SetCellText(row, ChatListView::kKindColumn, std::string());
  }
}

void RunChatDiscovery(ForeignWindows& windows, ChatHandleList& list, ChatListView& view) {
  for (WindowHandle window : windows.TopLevelWindows()) CollectChatWindow(windows, window, list);
  PruneChatList(windows, list, view);
  FillChatList(windows, list, view);
}

bool DiscoverChats(ForeignWindows& windows, const ChatHandleList& listed,
                   const std::function<void(const ChatListEntries&)>& publish, std::stop_token stop) {
  // The chats listed before, by their titles (read at once; their kinds wait for the fill).
  ChatListEntries entries;
  ChatHandleList handles = listed;
  for (WindowHandle handle : listed)
    entries.push_back({handle, ReadWindowTitle(windows, handle), std::nullopt});
  if (stop.stop_requested()) return false;
  publish(entries);
  // Collect: the new chats, in the desktop's order.
  for (WindowHandle window : windows.TopLevelWindows()) {
    std::optional<ChatListEntry> chat = NewChat(windows, window, handles, stop);
    if (stop.stop_requested()) return false;
    if (!chat) continue;
    handles.push_back(window);
    entries.push_back(std::move(*chat));
    publish(entries);
  }
  // Prune: the chats that are no longer windows.
  const auto closed = std::remove_if(entries.begin(), entries.end(), [&windows](const ChatListEntry& e) {
    return !windows.IsWindow(e.handle);
  });
  if (closed != entries.end()) {
    entries.erase(closed, entries.end());
    if (stop.stop_requested()) return false;
    publish(entries);
  }
  // Fill: the chats listed before are asked for their kind, one after the other.
  for (ChatListEntry& entry : entries) {
    if (entry.kind) continue;
    const ChatWindowKind kind = ClassifyChatWindow(windows, entry.handle, stop);
    if (stop.stop_requested()) return false;
    entry.title = ReadWindowTitle(windows, entry.handle);
    entry.kind = kind;
    publish(entries);
  }
  return true;
}

void ShowChatEntries(ChatListView& view, const ChatListEntries& entries) {
  ResizeChatList(view, static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int row = static_cast<int>(i);
    const ChatListEntry& entry = entries[i];
    view.SetCellText(row, ChatListView::kChatColumn, entry.title);
    view.SetCellText(row, ChatListView::kKindColumn,
                     entry.kind ? std::string(ChatWindowKindText(*entry.kind)) : std::string());
    view.SetRowPicture(row, entry.kind ? static_cast<int>(*entry.kind) : -1);
  }
}

}  // namespace lq
