#include "orchestration/chat_window.h"

#include <gtest/gtest.h>

#include "core/platform/window_messages.h"
#include "platform/memory_desktop.h"

namespace lq {
namespace {

using platform::kNoWindow;
using platform::MemoryClipboard;
using platform::MemoryDesktop;
using Received = MemoryDesktop::Received;

class ChatWindowTest : public ::testing::Test {
 protected:
  MemoryClipboard clipboard;
  MemoryDesktop desktop{&clipboard};
  platform::WindowHandle chat = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "Chat A");
  ChatWindow window{desktop, clipboard};
};

TEST_F(ChatWindowTest, PasteSendsTheFourMessagesAndRestoresTheClipboard) {
  clipboard.SetText("user text");
  window.SetHandle(chat);
  EXPECT_TRUE(window.PasteText("plan lines"));
  const std::vector<Received> expected = {
      {chat, 0x0102, 0x16, 0x001FBDC1},
      {chat, 0x0302, 0, 0},
      {chat, 0x0101, 0x56, 0xC02F0001},
      {chat, 0x0101, 0x11, 0xC01D0001},
  };
  EXPECT_EQ(desktop.Messages(), expected);
  EXPECT_EQ(desktop.Pastes(), (std::vector<MemoryDesktop::Pasted>{{chat, "plan lines"}}));
  EXPECT_EQ(clipboard.Text(), "user text");
}

TEST_F(ChatWindowTest, ClipboardWithoutTextHoldsAnEmptyTextAfterThePaste) {
  clipboard.HoldNonText();
  window.SetHandle(chat);
  window.PasteText("x");
  EXPECT_TRUE(clipboard.HoldsText());
  EXPECT_EQ(clipboard.Text(), "");
}

TEST_F(ChatWindowTest, TextThatCannotBePutOnTheClipboardIsNotPasted) {
  clipboard.SetText("user text");
  clipboard.SetFailing(true);
  window.SetHandle(chat);
  EXPECT_FALSE(window.PasteText("plan"));
  EXPECT_TRUE(desktop.Messages().empty());
  EXPECT_EQ(clipboard.Text(), "user text");
}

TEST_F(ChatWindowTest, PasteThatNobodyFetchesReportsFailureAndStillRestores) {
  clipboard.SetText("user text");
  desktop.SetFetchesOnPaste(chat, false);
  window.SetHandle(chat);
  EXPECT_FALSE(window.PasteText("plan"));
  EXPECT_EQ(desktop.Messages().size(), 4u);
  EXPECT_EQ(clipboard.Text(), "user text");
}

TEST_F(ChatWindowTest, EnterSequence) {
  window.SetHandle(chat);
  window.PressEnter();
  EXPECT_EQ(desktop.Messages(), (std::vector<Received>{{chat, 0x0100, 0x0D, 0x011C0001},
                                                       {chat, 0x0102, 13, 0x011C0001},
                                                       {chat, 0x0101, 0x0D, 0xC11C0001}}));
}

TEST_F(ChatWindowTest, FindBindHideAndShow) {
  desktop.AddWindow(kNoWindow, "OtherClass", "Chat B");
  const auto b = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "Chat B");
  EXPECT_EQ(window.Find("Chat B"), b);  // the class must match too
  EXPECT_EQ(window.Find("Chat"), kNoWindow);
  EXPECT_EQ(window.Bind("Chat A"), chat);
  EXPECT_EQ(window.Handle(), chat);
  window.Hide();
  EXPECT_FALSE(desktop.IsShown(chat));
  window.Show();
  EXPECT_TRUE(desktop.IsShown(chat));
  EXPECT_EQ(window.Bind("nothing"), kNoWindow);
}

}  // namespace
}  // namespace lq
