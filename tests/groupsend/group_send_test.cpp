#include "orchestration/group_send.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/jobs/task_runner.h"
#include "core/platform/window_messages.h"
#include "platform/memory_desktop.h"

namespace lq {
namespace {

using platform::kNoWindow;
using platform::MemoryClipboard;
using platform::MemoryDesktop;
using platform::WindowHandle;
using Pasted = MemoryDesktop::Pasted;

const std::string kNotice = "\r\n重庆时时彩180412023期 开奖号码为：【12345】";

class GroupSendTest : public ::testing::Test {
 protected:
  GroupSendInputs Inputs() {
    return GroupSendInputs{
        .flags = flags,
        .chat_handles = chats,
        .three_star_text =
            [this] {
              ++reads;
              return three_star;
            },
        .two_star_text = [this] { return two_star; },
        .position_text = [this] { return position; },
        .lottery_text = [this] { return lottery; },
        .latest_draw = [this] { return draws.Rows().empty() ? Draw{} : draws.Rows().front(); },
        .suffix_text = suffix,
    };
  }
  void Send() { SendToChats(Inputs(), desktop, clipboard, cancel); }
  // The messages each chat got, with the paste and Enter sequences folded into one word.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const auto& m : desktop.Messages()) {
      const std::string who = m.window == a ? "A" : m.window == b ? "B" : "?";
      if (m.message == platform::kWmPaste) steps.push_back(who + " paste");
      if (m.message == platform::kWmKeyDown && m.wparam == platform::kVkReturn)
        steps.push_back(who + " enter");
    }
    return steps;
  }

  MemoryClipboard clipboard;
  MemoryDesktop desktop{&clipboard};
  WindowHandle a = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "Chat A");
  WindowHandle b = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "Chat B");
  GroupSendFlags flags{
      .auto_send = 0, .three_star = 1, .two_star = 1, .position = 1, .draw_notice = 1, .suffix = 1};
  ChatHandleList chats{a, b};
  std::string three_star = "三星计划", two_star = "二星计划", position = "定位计划";
  std::string lottery = "重庆时时彩";
  std::string suffix = "广告";
  DrawList draws;
  CancelToken cancel;
  int reads = 0;
};

// A send that ends by a throw (a text that could not be read) gives its turn back: the next
// send runs.
TEST_F(GroupSendTest, ASendThatThrowsGivesItsTurnBack) {
  GroupSendInputs throwing = Inputs();
  throwing.three_star_text = []() -> std::string { throw std::runtime_error("box gone"); };
  EXPECT_THROW(SendToChats(throwing, desktop, clipboard, cancel), std::runtime_error);
  TaskRunner tasks;
  const TaskHandle next = StartSendToChats(tasks, Inputs(), desktop, clipboard);
  ASSERT_TRUE(next.Valid());
  // Waits for the next send's end; a send that never gets the turn is stopped after a minute.
  if (!next.Wait(std::chrono::minutes(1))) next.Cancel();
  EXPECT_EQ(desktop.Pastes().size(), 10u);
}

TEST_F(GroupSendTest, FivePassesChatByChatEachPasteFollowedByItsEnter) {
  draws.InsertDraw(0, {"180412022", "99999"});
  draws.InsertDraw(0, {"180412023", "12345"});
  clipboard.SetText("the user's text");
  Send();
  EXPECT_EQ(desktop.Pastes(), (std::vector<Pasted>{{a, "三星计划"},
                                                   {b, "三星计划"},
                                                   {a, "二星计划"},
                                                   {b, "二星计划"},
                                                   {a, "定位计划"},
                                                   {b, "定位计划"},
                                                   {a, kNotice},
                                                   {b, kNotice},
                                                   {a, "广告"},
                                                   {b, "广告"}}));
  std::vector<std::string> expected;
  for (int pass = 0; pass < 5; ++pass) {
    for (const char* who : {"A", "B"}) {
      expected.push_back(std::string(who) + " paste");
      expected.push_back(std::string(who) + " enter");
    }
  }
  EXPECT_EQ(Steps(), expected);
  // Each chat gets exactly 4 paste and 3 Enter messages per pass.
  EXPECT_EQ(desktop.Messages().size(), 2u * 5u * 7u);
  EXPECT_EQ(clipboard.Text(), "the user's text");
  EXPECT_EQ(reads, 2);  // the box is read afresh for every chat
}

TEST_F(GroupSendTest, FlagsOtherThanOneSkipTheirPass) {
  flags = {.auto_send = 0, .three_star = 0, .two_star = 2, .position = 1, .draw_notice = -1, .suffix = 1};
  Send();
  EXPECT_EQ(desktop.Pastes(),
            (std::vector<Pasted>{{a, "定位计划"}, {b, "定位计划"}, {a, "广告"}, {b, "广告"}}));
  EXPECT_EQ(reads, 0);
}

TEST_F(GroupSendTest, EmptyTextsArePastedAndEnteredAndEmptyDrawListGivesABareNotice) {
  three_star.clear();
  suffix.clear();
  flags = {.auto_send = 0, .three_star = 1, .two_star = 0, .position = 0, .draw_notice = 1, .suffix = 1};
  chats = {a};
  Send();
  EXPECT_EQ(desktop.Pastes(),
            (std::vector<Pasted>{{a, ""}, {a, "\r\n重庆时时彩期 开奖号码为：【】"}, {a, ""}}));
  EXPECT_EQ(Steps(),
            (std::vector<std::string>{"A paste", "A enter", "A paste", "A enter", "A paste", "A enter"}));
}

TEST_F(GroupSendTest, EmptyChatListSendsNothingAndLeavesTheClipboardAlone) {
  chats.clear();
  clipboard.SetText("mine");
  const int sets = clipboard.SetCount();
  Send();
  EXPECT_TRUE(desktop.Messages().empty());
  EXPECT_EQ(clipboard.SetCount(), sets);
  EXPECT_EQ(reads, 0);
}

TEST_F(GroupSendTest, ClosedAndRecycledHandlesAreSkipped) {
  const WindowHandle closed = a;
  desktop.Destroy(closed);
  // The system gives the closed chat's handle to a window of another program.
  desktop.AddWindowWithHandle(closed, kNoWindow, "Notepad", "Chat A");
  const WindowHandle untitled = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "");
  chats = {closed, untitled, 0xDEAD, b};
  flags = {.auto_send = 0, .three_star = 1, .two_star = 0, .position = 0, .draw_notice = 0, .suffix = 0};
  Send();
  EXPECT_EQ(desktop.Pastes(), (std::vector<Pasted>{{b, "三星计划"}}));
  for (const auto& m : desktop.Messages()) EXPECT_EQ(m.window, b);
}

TEST_F(GroupSendTest, ChatClosedDuringASendIsSkippedFromThenOn) {
  desktop.SetMessageHook([this](const MemoryDesktop::Received& m) {
    if (m.window == a && m.message == platform::kWmKeyUp && m.wparam == platform::kVkReturn)
      desktop.Destroy(a);
  });
  Send();
  const auto pastes = desktop.Pastes();
  ASSERT_EQ(pastes.size(), 6u);  // A once, B in all five passes
  EXPECT_EQ(pastes[0], (Pasted{a, "三星计划"}));
  for (std::size_t i = 1; i < pastes.size(); ++i) EXPECT_EQ(pastes[i].window, b);
}

TEST_F(GroupSendTest, ChatThatDoesNotTakeThePasteGetsNoEnter) {
  desktop.SetFetchesOnPaste(a, false);
  clipboard.SetText("private");
  flags = {.auto_send = 0, .three_star = 1, .two_star = 0, .position = 0, .draw_notice = 0, .suffix = 0};
  Send();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"A paste", "B paste", "B enter"}));
  EXPECT_EQ(clipboard.Text(), "private");
}

TEST_F(GroupSendTest, ClipboardThatCannotBeWrittenSendsNothing) {
  clipboard.SetFailing(true);
  Send();
  EXPECT_TRUE(desktop.Messages().empty());
}

TEST_F(GroupSendTest, AutomaticSendOnlyWhenAutoSendFlagIsOne) {
  for (int value : {0, 2, -1}) {
    flags.auto_send = value;
    EXPECT_FALSE(SendToChatsWhenAutoSend(Inputs(), desktop, clipboard, cancel));
  }
  EXPECT_TRUE(desktop.Messages().empty());
  flags.auto_send = 1;
  EXPECT_TRUE(SendToChatsWhenAutoSend(Inputs(), desktop, clipboard, cancel));
  EXPECT_EQ(desktop.Pastes().size(), 10u);
}

TEST_F(GroupSendTest, TwoSendsNeverOverlap) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 0, .position = 0, .draw_notice = 0, .suffix = 0};
  // A send's first message waits until the other send has begun too, and every message lets the
  // other thread run, so two unguarded sends would be under way at once and interleave.
  std::mutex mutex;
  std::condition_variable both_begun;
  int begun = 0;
  desktop.SetMessageHook([&](const MemoryDesktop::Received&) {
    std::unique_lock lock(mutex);
    both_begun.wait_for(lock, std::chrono::minutes(1), [&] { return begun == 2; });
    lock.unlock();
    std::this_thread::yield();
  });
  const auto send = [&] {
    {
      std::lock_guard lock(mutex);
      ++begun;
    }
    both_begun.notify_all();
    Send();
  };
  std::thread worker(send);
  send();
  worker.join();
  // Whole sends one after the other: A, B, A, B with every paste followed by its Enter.
  EXPECT_EQ(Steps(), (std::vector<std::string>{"A paste", "A enter", "B paste", "B enter", "A paste",
                                               "A enter", "B paste", "B enter"}));
}

// Sends as tasks, to chats that hang: cancelling (what the exit does) stops each send before
// its next message, puts the user's clipboard text back, and a send waiting for its turn
// gives up; the runner's shutdown returns while the chats still hold their answers.
TEST_F(GroupSendTest, CancelledSendsStopBeforeTheirNextMessageAndPutTheClipboardBack) {
  const WindowHandle c = desktop.AddWindow(kNoWindow, "TXGuiFoundation", "Chat C");
  chats.push_back(c);
  clipboard.SetText("用户的文字");
  for (WindowHandle chat : {b, c}) desktop.SetHolds(chat, true);
  struct Case {
    const char* name;
    int stop_after;  // messages that have come when the cancel comes
  } cases[] = {
      {"while the Ctrl+V character waits", 1}, {"while the paste waits", 2}, {"while the Enter waits", 5}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    desktop.ClearLogs();
    // The first chat answers each message until the one the cancel comes on, which it holds.
    desktop.SetHolds(a, test.stop_after == 1);
    desktop.SetMessageHook([&](const MemoryDesktop::Received&) {
      if (static_cast<int>(desktop.Messages().size()) == test.stop_after - 1) desktop.SetHolds(a, true);
    });
    auto tasks = std::make_unique<TaskRunner>();
    const TaskHandle first = StartSendToChats(*tasks, Inputs(), desktop, clipboard);
    const TaskHandle second = StartSendToChats(*tasks, Inputs(), desktop, clipboard);
    ASSERT_TRUE(first.Valid() && second.Valid());
    ASSERT_TRUE(desktop.WaitForWaitingSenders(1, std::chrono::minutes(1)));
    ASSERT_EQ(desktop.WaitingSenders(), 1);
    tasks->Shutdown();
    EXPECT_TRUE(first.Done() && second.Done());
    EXPECT_EQ(static_cast<int>(desktop.Messages().size()), test.stop_after);
    for (const auto& m : desktop.Messages()) EXPECT_EQ(m.window, a);
    EXPECT_EQ(clipboard.Text(), "用户的文字");
    desktop.SetMessageHook(nullptr);
  }
}

TEST(BuildDrawNotice, ConcatenatesWithoutSeparators) {
  EXPECT_EQ(BuildDrawNotice("重庆时时彩", {"180412023", "12345"}), kNotice);
  EXPECT_EQ(BuildDrawNotice("", {}), "\r\n期 开奖号码为：【】");
}

}  // namespace
}  // namespace lq
