#include "orchestration/group_send.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "group_send_fixture.h"
#include "orchestration/chat_discovery.h"

namespace lq {
namespace {

using platform::KeyChord;
using platform::MemoryClipboard;
using platform::MemoryDesktop;
using platform::WindowHandle;
using Sent = MemoryDesktop::Sent;

// Five passes, chat by chat, each text pasted and sent in the chat, byte for byte but for line
// ends; the user's clipboard text and active window are back afterwards.
TEST_F(GroupSendTest, FivePassesChatByChatTheUsersDeskPutBack) {
  draws.InsertDraw(0, {"180412022", "99999"});
  draws.InsertDraw(0, {"180412023", "12345"});
  clipboard.SetText("the user's text");
  desktop.Activate(user);
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"},
                                                    {b, "三星计划\n第二行"},
                                                    {a, "二星计划"},
                                                    {b, "二星计划"},
                                                    {a, "定位计划"},
                                                    {b, "定位计划"},
                                                    {a, kNotice},
                                                    {b, kNotice},
                                                    {a, "广告"},
                                                    {b, "广告"}}));
  EXPECT_EQ(reads, 2);  // the box is read anew for each chat
  EXPECT_EQ(clipboard.Held(), "the user's text");
  EXPECT_EQ(desktop.ActiveWindow(), user);
  EXPECT_EQ(report, (GroupSendReport{.chats = 2, .texts = 5, .complete = 2}));
  EXPECT_EQ(SendReportText(report), "群发完成：2 个会话收到全部 5 段内容");
}

// An empty text goes to no chat: a paste of nothing followed by Return would send whatever the
// user had typed there. The chat is not skipped for it.
TEST_F(GroupSendTest, FlagsOfZeroSkipTheirPassesEmptyTextsGoNowhere) {
  flags = {.auto_send = 1, .three_star = 0, .two_star = 2, .position = 1, .draw_notice = 1, .suffix = 1};
  position = "";
  suffix = "";
  chats = {a};
  clipboard.SetText("mine");
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "\n重庆时时彩期 开奖号码为：【】"}}));
  EXPECT_EQ(desktop.Keys().size(), 2u);  // Ctrl+V and Return, for the notice only
  EXPECT_EQ(desktop.ActivationRequests(), 1);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(clipboard.Held(), "mine");
  EXPECT_EQ(report, (GroupSendReport{.chats = 1, .texts = 1, .complete = 1, .empty_texts = 2}));
  EXPECT_EQ(SendReportText(report), "群发完成：1 个会话收到全部 1 段内容（2 段内容为空，未发送）");

  // Every text empty: no chat gets a key.
  flags = {.auto_send = 0, .three_star = 1, .position = 1, .suffix = 1};
  three_star = "";
  chats = {a, b};
  const GroupSendReport nothing = Send();
  EXPECT_EQ(desktop.Keys().size(), 2u);
  EXPECT_EQ(desktop.ActivationRequests(), 1);
  EXPECT_EQ(nothing, (GroupSendReport{.chats = 2, .texts = 0, .complete = 2, .empty_texts = 3}));
  EXPECT_EQ(SendReportText(nothing), "群发：要发送的 3 段内容都是空的，未发送");
}

TEST_F(GroupSendTest, AnEmptyListSendsNothingAndLeavesTheClipboard) {
  chats.clear();
  clipboard.SetText("mine");
  const GroupSendReport report = Send();
  EXPECT_TRUE(desktop.Keys().empty());
  EXPECT_EQ(clipboard.SetCount(), 1);
  EXPECT_EQ(SendReportText(report), "群发：群发名单中没有会话，未发送");
}

TEST_F(GroupSendTest, ProgramsNamedForCtrlReturnGetIt) {
  settings.send_with_ctrl_return = {"qq"};
  flags = {.auto_send = 0, .three_star = 1};
  Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行", KeyChord::Return},
                                                    {b, "三星计划\n第二行", KeyChord::CtrlReturn}}));
}

// Whatever goes wrong in a chat, no key lands in another window: the chat is skipped for that
// text, the skip counted with its reason, and the send goes on.
TEST_F(GroupSendTest, AChatThatCannotTakeATextIsSkippedAndNoKeyGoesElsewhere) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  const WindowHandle c = desktop.AddWindow("QQ", "群C", "qq");
  const WindowHandle d = desktop.AddWindow("QQ", "群D", "qq");
  const WindowHandle e = desktop.AddWindow("QQ", "群E", "qq");
  chats = {a, b, c, d, e};
  desktop.SetNeverActive(b, true);  // the manager never makes it active
  desktop.SetPastes(c, false);      // Ctrl+V fetches nothing
  // d: the user takes the focus between paste and Return (for its first text only). Its input
  // keeps that text alone: the chat is made active again and gets its Return then, once.
  int d_pastes = 0;
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.window == d && key.chord == KeyChord::CtrlV && ++d_pastes == 1) desktop.Activate(user);
    if (key.window == a && key.chord == KeyChord::Return) desktop.Close(e);  // closed during the send
  });
  const GroupSendReport report = Send();
  for (const MemoryDesktop::Key& key : desktop.Keys()) EXPECT_NE(key.window, user);
  EXPECT_EQ(desktop.SentLines(),
            (std::vector<Sent>{
                {a, "三星计划\n第二行"}, {d, "三星计划\n第二行"}, {a, "二星计划"}, {d, "二星计划"}}));
  EXPECT_EQ(desktop.InputOf(c), "");
  EXPECT_EQ(desktop.InputOf(d), "");
  EXPECT_EQ(d_pastes, 2);
  EXPECT_EQ(report.complete, 2);
  EXPECT_EQ(report.skips, 2 + 2 + 2);
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::NotActive)], 2);
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::NotPasted)], 2);
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::Closed)], 2);
  EXPECT_EQ(
      SendReportText(report),
      "群发完成：2 个会话收到全部 2 段内容；3 个会话有跳过，共跳过 6 次（窗口已关闭 2 次，窗口未能激活 2 "
      "次，会话没有取走粘贴内容 2 次）");
  EXPECT_EQ(SendReportDetails(report), SendReportText(report) +
                                           "\n跳过 “群B”：窗口未能激活"
                                           "\n跳过 “群C”：会话没有取走粘贴内容"
                                           "\n跳过 “群E”：窗口已关闭");
}

// A manager that only marks a chat as wanting attention skips it for that reason, and the
// report says what makes the manager activate it; one that ignores the request outright is
// still "窗口未能激活", with no such advice; one that holds every window back (GNOME Shell's
// overview) says so, and that leaving it lets the send through.
TEST_F(GroupSendTest, AChatTheManagerDoesNotMakeActiveIsNamedWithWhyAndTheRemedy) {
  flags = {.auto_send = 0, .three_star = 1};
  const std::string remedy =
      "；要让窗口管理器激活会话：sway 请在配置中加入 focus_on_window_activation focus，其他窗口管理器请把会话"
      "窗口放到当前工作区，或调低防止窗口抢焦点的级别";
  struct Case {
    const char* name;
    bool marks_b;
    bool ignores_a;
    bool held_back;
    std::string line;
    std::string details;
  };
  const std::string marked = "窗口管理器只把窗口标为需要注意，没有激活它";
  const std::string held = "GNOME Shell 的概览打开着，其间不激活任何窗口";
  const Case cases[] = {
      {"marks", true, false, false,
       "群发完成：1 个会话收到全部 1 段内容；1 个会话有跳过，共跳过 1 次（" + marked + " 1 次）" + remedy,
       "\n跳过 “群B”：" + marked},
      {"marks one, ignores another", true, true, false,
       "群发完成：0 个会话收到全部 1 段内容；2 个会话有跳过，共跳过 2 次（窗口未能激活 1 次，" + marked +
           " 1 次）" + remedy,
       "\n跳过 “me @ n / #a - HexChat”：窗口未能激活\n跳过 “群B”：" + marked},
      {"ignores", false, true, false,
       "群发完成：1 个会话收到全部 1 段内容；1 个会话有跳过，共跳过 1 次（窗口未能激活 1 次）",
       "\n跳过 “me @ n / #a - HexChat”：窗口未能激活"},
      {"holds every window back", false, false, true,
       "群发完成：0 个会话收到全部 1 段内容；2 个会话有跳过，共跳过 2 次（" + held +
           " 2 次）；请离开概览后再发送",
       "\n跳过 “me @ n / #a - HexChat”：" + held + "\n跳过 “群B”：" + held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.Activate(user);
    desktop.SetMarkedInstead(b, c.marks_b);
    desktop.SetNeverActive(a, c.ignores_a);
    desktop.SetActivationHeldBack(c.held_back);
    const std::size_t keys_before = desktop.Keys().size();
    const GroupSendReport report = Send();
    EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::Marked)], c.marks_b ? 1 : 0);
    EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::HeldBack)], c.held_back ? 2 : 0);
    EXPECT_EQ(SendReportText(report), c.line);
    EXPECT_EQ(SendReportDetails(report), c.line + c.details);
    // A chat not made active gets no key; one the manager activates gets its own.
    const std::vector<MemoryDesktop::Key> keys = desktop.Keys();
    const auto to_b = std::count_if(keys.begin() + static_cast<std::ptrdiff_t>(keys_before), keys.end(),
                                    [&](const MemoryDesktop::Key& key) { return key.window == b; });
    EXPECT_EQ(to_b == 0, c.marks_b || c.held_back);
  }
}

// A chat program that opens a window of its own on the paste (a large-paste warning) gets no
// Return, neither does its new window nor any other; the chat is skipped with why, and its
// further texts too; the next chat gets every text.
TEST_F(GroupSendTest, AChatProgramsPromptOnThePasteStopsTheChat) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  WindowHandle prompt = platform::kNoWindow;
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.window == b && key.chord == KeyChord::CtrlV && prompt == platform::kNoWindow)
      prompt = desktop.AddWindow("QQ", "粘贴确认", "qq");
  });
  const GroupSendReport report = Send();
  for (const MemoryDesktop::Key& key : desktop.Keys())
    EXPECT_FALSE(key.window == b && key.chord != KeyChord::CtrlV) << "a Return into the chat";
  for (const Sent& line : desktop.SentLines()) EXPECT_EQ(line.window, a);
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}, {a, "二星计划"}}));
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::Prompt)], 1);
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::TextLeft)], 1);
  EXPECT_NE(SendReportDetails(report).find("跳过 “群B”：聊天程序弹出了确认窗口"), std::string::npos)
      << SendReportDetails(report);
}

// A tabbed chat window that shows another conversation than the one listed gets no key: the
// text is skipped with its reason, the other chats get theirs.
TEST_F(GroupSendTest, AChatShowingAnotherConversationIsSkipped) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  GroupSendInputs inputs = Inputs();
  desktop.SetTitle(a, "me @ n / #lottery - HexChat");  // the user switched the tab
  const GroupSendReport report = SendToChats(inputs, desktop, clipboard, settings, cancel);
  for (const MemoryDesktop::Key& key : desktop.Keys()) EXPECT_EQ(key.window, b);
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{b, "三星计划\n第二行"}, {b, "二星计划"}}));
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::Switched)], 2);
  EXPECT_NE(SendReportText(report).find("会话已切换 2 次"), std::string::npos) << SendReportText(report);
}

// A user's clipboard that cannot be read is left alone: nothing is sent, and the line says so.
TEST_F(GroupSendTest, AnUnreadableClipboardStopsTheSendAndStaysAsItWas) {
  clipboard.SetText("mine");
  clipboard.SetUnreadable(true);  // its owner does not answer
  const GroupSendReport report = Send();
  EXPECT_TRUE(desktop.Keys().empty());
  EXPECT_EQ(clipboard.SetCount(), 1);  // only the test's own text was ever put there
  EXPECT_TRUE(report.clipboard_unreadable);
  EXPECT_EQ(SendReportText(report), "群发未进行：剪贴板的内容读不出来（其所属程序没有应答），剪贴板保持原样");
}

// A clipboard manager that fetches every new text at once is no paste: the chat that never
// fetches gets no Return.
TEST_F(GroupSendTest, AClipboardManagersFetchIsNoPaste) {
  clipboard.SetManagerFetches(true);
  desktop.SetPastes(b, false);
  flags = {.auto_send = 0, .three_star = 1};
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}}));
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::NotPasted)], 1);
}

// A reader in another program that fetches the text just as Ctrl+V goes to a chat that never
// pastes is no paste either: only a fetch by the chat's own program counts.
TEST_F(GroupSendTest, AFetchByAnotherProgramAfterCtrlVIsNoPaste) {
  const WindowHandle reader = desktop.AddWindow("Reader", "剪贴板");
  desktop.SetPastes(b, false);
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.chord == KeyChord::CtrlV) clipboard.Fetch(reader);
  });
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}, {a, "二星计划"}}));
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::NotPasted)], 2);
  EXPECT_EQ(SendReportText(report),
            "群发完成：1 个会话收到全部 2 段内容；1 个会话有跳过，共跳过 2 次（会话没有取走粘贴内容 2 次）");
}

// A chat whose program gets to Ctrl+V only after the paste's limit (a loaded machine) is asked
// for a round trip before the send moves on: by its answer it has pasted the text meant for it,
// which then goes out as any other. Without that the next text would be on the clipboard when
// it got to the key: its input would hold that one unsent, and it would go out glued to the
// chat's next text, counted as sent.
TEST_F(GroupSendTest, AChatThatGetsToThePasteLateSendsItsOwnTextNotTheNextOne) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  desktop.SetPastesLate(a, true);
  desktop.SetKeyHook([&](const MemoryDesktop::Key& key) {
    if (key.window == a && key.chord == KeyChord::CtrlV) desktop.SetPastesLate(a, false);  // once
  });
  const GroupSendReport report = Send();
  EXPECT_EQ(desktop.SentLines(),
            (std::vector<Sent>{
                {a, "三星计划\n第二行"}, {b, "三星计划\n第二行"}, {a, "二星计划"}, {b, "二星计划"}}));
  EXPECT_EQ(report.skips, 0);
  EXPECT_EQ(SendReportText(report), "群发完成：2 个会话收到全部 2 段内容");
}

// The chat loses the focus after it became active and before Ctrl+V, while the user seems idle
// (a click of theirs just after the send's own key reads as the send's): nothing has gone into
// it, so it is asked for again and gets its text; one that keeps losing it is skipped.
TEST_F(GroupSendTest, AChatThatLosesTheFocusBeforeThePasteIsAskedForAgain) {
  flags = {.auto_send = 0, .three_star = 1, .two_star = 1};
  int lost = 0;
  desktop.SetRoundTripHook([&](WindowHandle window) {
    if (window == a && lost < 1) {
      ++lost;
      desktop.Activate(user);
    }
    if (window == b) desktop.Activate(user);  // every time
  });
  const GroupSendReport report = Send();
  for (const MemoryDesktop::Key& key : desktop.Keys()) EXPECT_NE(key.window, user);
  EXPECT_EQ(desktop.SentLines(), (std::vector<Sent>{{a, "三星计划\n第二行"}, {a, "二星计划"}}));
  EXPECT_EQ(report.skips_by_reason[static_cast<int>(ChatSkip::FocusMoved)], 2);
  EXPECT_EQ(report.complete, 1);
}

TEST_F(GroupSendTest, ADesktopThatCannotBeReachedSendsNothingAndSaysWhy) {
  desktop.SetLack(platform::DesktopLack::NoXTest);
  EXPECT_EQ(SendReportText(Send()), "群发未进行：X 服务器没有 XTEST 扩展，无法按键");
  desktop.SetLack(platform::DesktopLack::NoXResource);
  EXPECT_EQ(SendReportText(Send()), "群发未进行：X 服务器没有 X-Resource 扩展，无法确认会话取走了粘贴内容");
  // KWin refusing keys: an installed copy is told to reinstall from the package, a portable
  // copy to write its own desktop entry with 群发设置's button, as 群发设置's line says.
  desktop.SetLack(platform::DesktopLack::NoFakeInput);
  EXPECT_NE(SendReportText(Send()).find("请用软件包安装本程序后重新打开"), std::string::npos);
  GroupSendInputs portable = Inputs();
  portable.entry_writable = true;
  const GroupSendReport refused = SendToChats(portable, desktop, clipboard, settings, cancel);
  EXPECT_EQ(SendReportText(refused),
            "群发未进行：" + WaylandLackText(platform::DesktopLack::NoFakeInput, true));
  EXPECT_NE(SendReportText(refused).find("请点“为本程序写入桌面文件”"), std::string::npos);
  EXPECT_TRUE(desktop.Keys().empty());
}

// A desktop that holds synthetic keys back (a Wayland compositor asking the user first) would
// replay them later wherever the focus then is: no key is pressed, the clipboard stays the
// user's, and the line says why.
TEST_F(GroupSendTest, KeysTheDesktopHoldsBackSendNothingAndSayWhy) {
  clipboard.SetText("用户的文字");
  desktop.HoldKeysBack(true);
  const GroupSendReport report = Send();
  EXPECT_EQ(report.lack, platform::DesktopLack::KeysHeldBack);
  EXPECT_TRUE(desktop.Keys().empty());
  EXPECT_TRUE(desktop.SentLines().empty());
  EXPECT_EQ(clipboard.Text({}), "用户的文字");
  EXPECT_EQ(SendReportText(report),
            "群发未进行：桌面尚未允许本程序模拟键盘（按下的键没有立即送到窗口；在 Wayland "
            "桌面上请允许本程序的远程控制或输入请求后再试）");
  desktop.HoldKeysBack(false);
  EXPECT_EQ(Send().complete, 2);
}

TEST_F(GroupSendTest, AKeyboardWithoutTheKeysSkipsEveryChatAndSaysWhy) {
  desktop.SetNoKeys(true);
  flags = {.auto_send = 0, .three_star = 1};
  const GroupSendReport report = Send();
  EXPECT_TRUE(desktop.SentLines().empty());
  EXPECT_EQ(SendReportText(report),
            "群发完成：0 个会话收到全部 1 段内容；2 个会话有跳过，共跳过 2 次（键盘上没有所需的键 2 次）");
}

TEST_F(GroupSendTest, LineEndsBecomeLinuxOnes) {
  EXPECT_EQ(WithLinuxLineEnds("a\r\nb\rc\n\r\n"), "a\nb\nc\n\n");
  EXPECT_EQ(WithLinuxLineEnds("三星\r\n"), "三星\n");
}

// A send that ends by a throw (a text that could not be read) gives its turn back: the next
// send runs.
TEST_F(GroupSendTest, ASendThatThrowsGivesItsTurnBack) {
  GroupSendInputs throwing = Inputs();
  throwing.three_star_text = []() -> std::string { throw std::runtime_error("box gone"); };
  clipboard.SetText("mine");
  desktop.Activate(user);
  EXPECT_THROW(SendToChats(throwing, desktop, clipboard, settings, cancel), std::runtime_error);
  EXPECT_EQ(clipboard.Held(), "mine");  // the user's desk is back after a throw too
  EXPECT_EQ(desktop.ActiveWindow(), user);
  TaskRunner tasks;
  const TaskHandle next = StartSendToChats(tasks, Inputs(), desktop, clipboard, settings);
  ASSERT_TRUE(next.Valid());
  // Waits for the next send's end; a send that never gets the turn is stopped after a minute.
  if (!next.Wait(std::chrono::minutes(1))) next.Cancel();
  EXPECT_EQ(desktop.SentLines().size(), 10u);
}

// The send is a task that its cancel stops wherever it waits: on a chat the manager never
// makes active, on the user's clipboard whose owner drips, on the turn of a send before it.
TEST_F(GroupSendTest, CancelEndsTheSendWhereverItWaits) {
  TaskRunner tasks;
  desktop.SetNeverActive(a, true);
  desktop.SetNeverActive(b, true);
  GroupSendReport first_report;
  const TaskHandle first = StartSendToChats(tasks, Inputs(), desktop, clipboard, settings,
                                            [&](const GroupSendReport& r) { first_report = r; });
  ASSERT_TRUE(desktop.WaitForWaitingForActive(1, std::chrono::minutes(1)));
  // A second send waits for the first one's turn; cancelled, it ends without sending.
  GroupSendReport second_report;
  const TaskHandle second = StartSendToChats(tasks, Inputs(), desktop, clipboard, settings,
                                             [&](const GroupSendReport& r) { second_report = r; });
  second.Cancel();
  ASSERT_TRUE(second.Wait(std::chrono::minutes(1)));
  EXPECT_TRUE(second_report.cancelled);
  first.Cancel();
  ASSERT_TRUE(first.Wait(std::chrono::minutes(1)));
  EXPECT_TRUE(first_report.cancelled);
  EXPECT_EQ(SendReportText(first_report), "群发已中止");
  EXPECT_TRUE(desktop.SentLines().empty());

  // The user's clipboard owner drips its text without end: the read ends with the cancel.
  clipboard.SetText("mine");
  clipboard.SetOwnerDrips(true);
  const TaskHandle third = StartSendToChats(tasks, Inputs(), desktop, clipboard, settings);
  while (clipboard.WaitingReads() == 0 && !third.Done()) std::this_thread::yield();
  third.Cancel();
  ASSERT_TRUE(third.Wait(std::chrono::minutes(1)));
  EXPECT_TRUE(desktop.Keys().empty());
}

// A desktop with a side X does not see (a Wayland compositor's own windows and clipboard): the
// send keeps it before it first sets the clipboard and gives it back at its end, the window in
// front only where X named none (a native window was in front) and the last chat still is.
class SidedDesktop : public MemoryDesktop {
 public:
  using MemoryDesktop::MemoryDesktop;
  void KeepUserSide(std::stop_token) override { kept.push_back(clipboard_then()); }
  void GiveUserSideBack(WindowHandle last_chat, const std::optional<std::string>& x_text,
                        std::stop_token) override {
    given.push_back({last_chat, x_text.value_or("(left alone)")});
  }
  std::function<std::string()> clipboard_then;
  std::vector<std::string> kept;  // what the X clipboard held as the side was kept
  std::vector<std::pair<WindowHandle, std::string>> given;
};

TEST(GroupSendUserSide, KeptBeforeTheFirstTextAndGivenBackAtTheEnd) {
  for (const bool x_window_in_front : {true, false}) {
    SCOPED_TRACE(x_window_in_front ? "an X window in front" : "no X window in front");
    MemoryClipboard clipboard;
    SidedDesktop desktop(&clipboard);
    desktop.clipboard_then = [&] { return clipboard.Held().value_or("(nothing)"); };
    const WindowHandle user = desktop.AddWindow("Mousepad", "笔记");
    const WindowHandle a = desktop.AddWindow("QQ", "群A", "qq");
    const WindowHandle b = desktop.AddWindow("QQ", "群B", "qq");
    desktop.Activate(x_window_in_front ? user : platform::kNoWindow);
    clipboard.SetText("the user's text");
    CancelToken cancel;
    GroupSendInputs inputs{
        .flags = {.auto_send = 0, .suffix = 1}, .chat_handles = {a, b}, .suffix_text = "广告"};
    const GroupSendReport report = SendToChats(inputs, desktop, clipboard, GroupSendSettings{}, cancel);
    EXPECT_EQ(report.complete, 2);
    EXPECT_EQ(desktop.kept, std::vector<std::string>{"the user's text"});
    EXPECT_EQ(desktop.given, (std::vector<std::pair<WindowHandle, std::string>>{
                                 {x_window_in_front ? platform::kNoWindow : b, "the user's text"}}));
    EXPECT_EQ(clipboard.Held(), "the user's text");
  }
}

}  // namespace
}  // namespace lq
