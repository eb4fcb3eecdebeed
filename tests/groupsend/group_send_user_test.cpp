// The user's work wins over a send: their keys and clicks are waited out, their typing never
// joins a text, and their window and clipboard come back.
#include <gtest/gtest.h>

#include "group_send_fixture.h"

namespace lq {
namespace {

using platform::KeyChord;
using platform::MemoryDesktop;
using platform::WindowHandle;
using Sent = MemoryDesktop::Sent;

// The user at work wins: while they type (or hold a modifier) the send says it waits and
// presses nothing; a key of theirs between the checks and the chord holds the chord back.
TEST_F(GroupSendTest, TheSendWaitsWhileTheUserWorks) {
  flags = {.auto_send = 0, .three_star = 1};
  desktop.SetModifierHeld(true);
  desktop.UserInputNow();
  std::thread send([&] { Send(); });
  while (waiting.load() == 0) std::this_thread::yield();
  // the user goes on typing a while: no key of the send meanwhile
  for (int i = 0; i < 3; ++i) {
    desktop.UserInputNow();
    EXPECT_TRUE(desktop.Keys().empty());
  }
  desktop.SetModifierHeld(false);
  send.join();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}, {b, "三星计划\n第二行"}}));
  EXPECT_GE(waiting.load(), 1);
}

// The user clicks into their own window just as the send asks the manager to make a chat
// active, and the click wins: the chat never becomes active. That is the user at work, not a
// chat that cannot be reached: the send waits for their next pause and asks again, no key goes
// into the user's window, and every chat gets its text with nothing skipped.
TEST_F(GroupSendTest, AUserClickAsAChatIsActivatedIsWaitedOutNotSkipped) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  int asked_for_b = 0;
  desktop.SetActivationHook([&](WindowHandle window) {
    if (window != b || ++asked_for_b > 1) return true;
    desktop.Activate(user);
    desktop.UserInputNow();
    return false;
  });
  const GroupSendReport report = Send();
  for (const MemoryDesktop::Key& key : desktop.Keys()) EXPECT_NE(key.window, user);
  EXPECT_EQ(desktop.SentLines(),
            (std::vector<Sent>{
                {a, "三星计划\n第二行"}, {b, "三星计划\n第二行"}, {a, "二星计划"}, {b, "二星计划"}}));
  EXPECT_EQ(asked_for_b, 3);  // refused once, then granted for each of its two texts
  EXPECT_EQ(report.skips, 0);
  EXPECT_EQ(SendReportText(report), "群发完成：2 个会话收到全部 2 段内容");
}

// The user goes on typing just as the send has made a chat active: their letters land in the
// chat's input. Nothing of the send joins them and no Return sends them; the user's own window
// is given back at once, so the rest of their typing goes where they meant it; the chat gets no
// further text of this send and the line names it. The other chat gets every text.
TEST_F(GroupSendTest, TheUsersTypingIntoAChatJustMadeActiveIsNeverSent) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  desktop.Activate(user);
  bool typed = false;
  desktop.SetRoundTripHook([&](WindowHandle window) {
    if (window != a || typed) return;
    typed = true;
    desktop.UserTypes("hello");
  });
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{b, "三星计划\n第二行"}, {b, "二星计划"}}));
  EXPECT_EQ(desktop.InputOf(a), "hello");  // the user's letters, alone
  for (const MemoryDesktop::Key& key : desktop.Keys()) EXPECT_NE(key.window, a);
  EXPECT_EQ(desktop.ActiveWindow(), user);
  ASSERT_EQ(report.skipped_chats.size(), 1u);
  EXPECT_EQ(report.skipped_chats[0].reasons,
            (std::vector<ChatSkip>{ChatSkip::UserTyped, ChatSkip::TextLeft}));
  EXPECT_NE(SendReportText(report).find("会话在前台时您在打字"), std::string::npos);
}

// A Control reset on the way (a focus change under Xwayland): when it is gone before the V, the
// chord is tried again after the user's next pause and nothing is typed; when the V went in
// without it, the chat gets no Return (the "v" would go out with the text) and the line says why.
TEST_F(GroupSendTest, ALostControlNeverSendsAPlainV) {
  flags = {.auto_send = 0, .three_star = 1};
  int chords = 0;
  desktop.SetRoundTripHook([&](WindowHandle) {
    if (++chords == 2) desktop.LoseControl(false);
  });
  desktop.LoseControl(true);
  GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}, {b, "三星计划\n第二行"}}));
  EXPECT_EQ(report.skips, 0);

  desktop.SetRoundTripHook({});
  desktop.LoseControl(true, true);
  report = Send();
  EXPECT_EQ(desktop.SentLines().size(), 2u);  // nothing more went out
  EXPECT_EQ(desktop.InputOf(a), "v");
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::StrayKey)], 2);
  EXPECT_NE(SendReportText(report).find("组合键的 Ctrl 在途中丢失"), std::string::npos);
}

// The window given back at the end is the one the user had in front at their last pause, not
// the one in front as the send began (群发设置, whose button started it): a user who went to
// their editor while the send waited gets the editor back, and their keys never reach the
// button that would start another send.
TEST_F(GroupSendTest, TheWindowOfTheUsersLastPauseComesBack) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  const WindowHandle settings_window = desktop.AddWindow("lqplan", "群发设置=蓝晴雨");
  desktop.Activate(settings_window);
  const WindowHandle editor = desktop.AddWindow("Mousepad", "别的笔记");
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.window != b || key.chord != KeyChord::Return) return;
    desktop.SetKeyHook({});
    desktop.Activate(editor);  // the user clicks into the editor after the first pass
    desktop.UserInputNow();
  });
  const GroupSendReport report = Send();
  EXPECT_EQ(report.complete, 2);
  EXPECT_EQ(desktop.ActiveWindow(), editor);
}

// The window active before the send is made active again only when the last chat still is:
// a user who went to another window keeps it.
TEST_F(GroupSendTest, TheUsersWindowComesBackOnlyIfTheLastChatIsStillActive) {
  flags = {.auto_send = 0, .three_star = 1};
  desktop.Activate(user);
  const WindowHandle editor = desktop.AddWindow("Mousepad", "别的笔记");
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.window == b && key.chord == KeyChord::Return) desktop.Activate(editor);
  });
  Send();
  EXPECT_EQ(desktop.ActiveWindow(), editor);
  desktop.SetKeyHook({});
  Send();
  EXPECT_EQ(desktop.ActiveWindow(), editor);  // the send began from it and the last chat stayed active
}

}  // namespace
}  // namespace lq
