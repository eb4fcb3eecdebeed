// The real program's group send to chat windows that go wrong under it, on a private X server
// with openbox: small Qt chat windows of the suite's own (tests/fixtures/chat_window) that take
// real X input, one of which closes during the send, takes the focus away between the paste and
// Enter, never fetches the paste, or never becomes active; a clipboard reader that fetches every
// new text at once; and the exit question answered Yes during a send. A chat that cannot take a
// text is skipped for it and no key lands elsewhere; the other chats get every text.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings_database.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/program_run.h"
#include "e2e/qt_chat_window.h"
#include "e2e/user_at_work.h"
#include "fixtures/irc_chat/x_desktop.h"
#include "platform/x11_connection_loss.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using lq::e2e::kAdvert;
using lq::e2e::Pasted;

// One chat window of the fixture program (of class `class_name`) once it has said it is ready,
// with the X window it named.
class ChatWindow : public lq::e2e::QtChat {
 public:
  ChatWindow(const std::string& display, const fs::path& folder, const std::string& caption,
             std::vector<std::string> options, const std::string& class_name = "LqChat")
      : QtChat(display, folder, caption, {}, WithClass(class_name, std::move(options))) {
    lq::e2e::Eventually(60s, [&] { return !Lines("ready").empty(); });
    const std::vector<std::string> ready = Lines("ready");
    if (!ready.empty()) window_ = std::stoul(ready.front());
    ok_ = !ready.empty();
  }

  bool Ok() const { return ok_; }
  lq::testing::XWindowId Window() const { return window_; }
  std::vector<std::string> Sent() const { return Lines("sent"); }

 private:
  static std::vector<std::string> WithClass(const std::string& class_name, std::vector<std::string> options) {
    options.insert(options.begin(), {"--class", class_name});
    return options;
  }

  lq::testing::XWindowId window_ = 0;
  bool ok_ = false;
};

class GroupSendToChatWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop_.Ok()) << desktop_.Failure();
    char pattern[] = "/tmp/lq_chat_window_e2e_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::unique_ptr<ChatWindow> Chat(const std::string& caption, std::vector<std::string> options = {}) {
    auto chat = std::make_unique<ChatWindow>(desktop_.Display(), folder_, caption, std::move(options));
    EXPECT_TRUE(chat->Ok()) << caption;
    return chat;
  }
  // Starts the program, fills its favourites texts and opens 群发设置 with `chats` chats listed;
  // the five texts into `texts`. Why not, when it could not.
  static std::string StartProgram(lq::e2e::GroupSendProgram& program, const std::string& display, int chats,
                                  std::vector<std::string>* texts) {
    const std::string why_not = program.ReadyToSend(display, chats);
    if (why_not.empty()) *texts = program.PassTexts();
    return why_not;
  }
  // Waits until the send has ended: the user's clipboard text is back, and the window active
  // before it is active again. Each is checked on its own, so a failure says which.
  void ExpectSendEnded(lq::testing::XWindowId active, const std::string& clipboard, const std::string& log) {
    lq::testing::XDesktop desktop(desktop_.Display());
    EXPECT_TRUE(lq::e2e::Eventually(
        300s, [&] { return lq::testing::ReadClipboard(desktop_.Display(), 10s) == clipboard; }))
        << "the user's clipboard text is not back\n"
        << log;
    EXPECT_TRUE(lq::e2e::Eventually(60s, [&] { return desktop.ActiveWindow() == active; }))
        << "the window active before the send is not active again\n"
        << log;
  }

  // Presses 测试群发 and waits until the send has ended with the user's clipboard text (kUserText)
  // and active window back; the status bar's line about it.
  std::string Send(lq::e2e::GroupSendProgram& program);

  lq::testing::DesktopSession desktop_;
  fs::path folder_;
};

constexpr const char* kUserText = "用户的剪贴板";

std::string GroupSendToChatWindows::Send(lq::e2e::GroupSendProgram& program) {
  lq::testing::XDesktop desktop(desktop_.Display());
  // 群发设置 was opened just now: the window manager makes it active once it gets to it, which on
  // a loaded machine can be after its list has filled. The window active before the send is the
  // one the user clicks 测试群发 in, so it is read once the program has the focus there; read
  // before, it would be the main window, which the send has no reason to bring back.
  EXPECT_EQ(program.WaitFor(60s, [](const lq::e2e::ProbeReport& r) { return r.active == "GroupSendWindow"; })
                .active,
            "GroupSendWindow");
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
    const lq::testing::XWindowId window = desktop.WindowTitled("群发设置=蓝晴雨");
    return window != 0 && desktop.ActiveWindow() == window;
  })) << "群发设置 is not the manager's active window";
  const lq::testing::XWindowId active = desktop.ActiveWindow();
  program.StartSend();
  ExpectSendEnded(active, kUserText, program.Log());
  return program.SendStatus();
}

// A chat that closes itself after its second text: it has those two, the chat after it every
// text, and no key goes to another window once it is gone.
TEST_F(GroupSendToChatWindows, AChatClosedDuringTheSendIsSkippedAndTheOthersGetEveryText) {
  auto closing = Chat("群一", {"--close-after", "2"});
  auto whole = Chat("群二");
  auto other =
      std::make_unique<ChatWindow>(desktop_.Display(), folder_, "别的程序", std::vector<std::string>{},
                                   "LqOther");  // a program not listed
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  const std::string status = Send(program);
  // the chat takes its last Return a moment after the send has pressed it
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  EXPECT_TRUE(closing->WaitEnded(60s));
  const std::vector<std::string> pasted = Pasted(texts);
  EXPECT_EQ(closing->Sent(), std::vector<std::string>(pasted.begin(), pasted.begin() + 2));
  EXPECT_EQ(whole->Sent(), pasted);
  EXPECT_TRUE(other->Sent().empty());
  std::printf("[ chat closed during the send ] status: %s\n", status.c_str());
  EXPECT_NE(status.find("1 个会话收到全部 5 段内容"), std::string::npos) << status;
  EXPECT_NE(status.find("窗口已关闭"), std::string::npos) << status;
}

// The user moves to another window between the paste and Enter (the chat itself moves the
// focus when Ctrl+V comes, before it fetches the text): no Return goes to that window; once the
// user has paused the chat is made active again and gets its Return, so its text goes out once
// and the next chat gets every text too.
TEST_F(GroupSendToChatWindows, FocusTakenBetweenPasteAndEnterSendsNoReturnElsewhere) {
  auto stolen = Chat("群一", {"--steal-focus"});
  auto whole = Chat("群二");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  const std::string status = Send(program);
  // the chat takes its last Return a moment after the send has pressed it
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  EXPECT_EQ(stolen->Lines("elsewhere"), std::vector<std::string>{});  // no key reached the other window
  EXPECT_EQ(stolen->Sent(), Pasted(texts));
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  std::printf("[ focus taken between paste and Enter ] status: %s\n", status.c_str());
  EXPECT_EQ(status.rfind("群发完成：2 个会话收到全部 5 段内容", 0), 0u) << status;
}

// A clipboard reader fetches every text the send puts on the clipboard at once; a chat that
// never pastes is not taken to have pasted: it gets no Return. The next chat gets every text.
TEST_F(GroupSendToChatWindows, AClipboardReaderFetchingAtOnceIsNotTakenForAPaste) {
  auto reader = std::make_unique<ChatWindow>(desktop_.Display(), folder_, "reader",
                                             std::vector<std::string>{"--clipboard-reader"});
  ASSERT_TRUE(reader->Ok());
  auto deaf = Chat("群一", {"--ignore-paste"});
  auto whole = Chat("群二");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  const std::size_t fetched_before = reader->Lines("fetched").size();
  const std::string status = Send(program);
  // the chat takes its last Return a moment after the send has pressed it
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  EXPECT_GE(reader->Lines("fetched").size() - fetched_before, texts.size());  // it did fetch each text
  EXPECT_EQ(deaf->Sent(), std::vector<std::string>{});
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  std::printf("[ clipboard reader ] status: %s\n", status.c_str());
  EXPECT_NE(status.find("1 个会话收到全部 5 段内容"), std::string::npos) << status;
  EXPECT_NE(status.find("会话没有取走粘贴内容"), std::string::npos) << status;
}

// A chat program that opens a window of its own on Ctrl+V (a large-paste warning holding the
// text) gets no Return, neither in the chat nor in that window; the chat is skipped with why,
// and the other chat gets every text.
TEST_F(GroupSendToChatWindows, AChatProgramsPromptOnThePasteGetsNoReturn) {
  auto prompting = Chat("群一", {"--prompt-on-paste"});
  auto whole = Chat("群二");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  lq::testing::XDesktop desktop(desktop_.Display());
  program.StartSend();
  const std::string status = program.SendStatus();
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  std::printf("[ prompt on paste ] status: %s\n", status.c_str());
  EXPECT_EQ(prompting->Lines("prompt").size(), 1u);                      // its first text only
  EXPECT_EQ(prompting->Lines("elsewhere"), std::vector<std::string>{});  // no key into the prompt
  EXPECT_EQ(prompting->Sent(), std::vector<std::string>{});
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  EXPECT_NE(status.find("1 个会话收到全部 5 段内容"), std::string::npos) << status;
  EXPECT_NE(status.find("聊天程序弹出了确认窗口"), std::string::npos) << status;
  // the prompt named, with the text it holds
  EXPECT_NE(status.find("；“群一”：聊天程序弹出了确认窗口，第一段内容还在其中，未发送"), std::string::npos)
      << status;
}

// With the favourites texts still empty (no kind ticked for them) the send pastes nothing for
// them and presses no Return: what the user had typed in a chat would go out with it. The chat
// gets the notice and the advert only, and is not counted as skipped.
TEST_F(GroupSendToChatWindows, EmptyTextsGoToNoChat) {
  auto chat = Chat("群一");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(desktop_.Display())) << program.Log();
  ASSERT_TRUE(program.SetUpAutomaticSend(kAdvert, 1)) << program.Log();
  const std::vector<std::string> texts = program.PassTexts();
  ASSERT_EQ(texts.size(), 5u);
  for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(texts[i], "") << "favourites text " << i + 1;
  const std::string status = Send(program);
  lq::e2e::Eventually(60s, [&] { return chat->Sent().size() >= 2; });
  EXPECT_EQ(chat->Sent(), Pasted({texts[3], texts[4]}));
  std::printf("[ empty favourites texts ] status: %s\n", status.c_str());
  EXPECT_EQ(status,
            "群发完成：1 个会话收到全部 2 段内容（3 段内容为空，未发送）" + lq::e2e::SentUnproven({"群一"}));
}

// A chat whose window refuses the focus never becomes active: it gets no key at all, and the
// next chat gets every text.
TEST_F(GroupSendToChatWindows, AWindowThatNeverBecomesActiveGetsNoKey) {
  auto refusing = Chat("群一", {"--refuse-focus"});
  auto whole = Chat("群二");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  const std::string status = Send(program);
  // the chat takes its last Return a moment after the send has pressed it
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  EXPECT_EQ(refusing->Sent(), std::vector<std::string>{});
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  std::printf("[ window never active ] status: %s\n", status.c_str());
  EXPECT_NE(status.find("1 个会话收到全部 5 段内容"), std::string::npos) << status;
  EXPECT_NE(status.find("窗口未能激活"), std::string::npos) << status;
}

// openbox does not bring a window of another desktop forward on an activation request: it
// marks it as wanting attention. That chat gets no key, the report names the mark and what
// makes the manager activate the chat, in the status bar and in 群发设置; the other chat gets
// every text.
TEST_F(GroupSendToChatWindows, AChatTheManagerOnlyMarksIsNamedWithTheRemedy) {
  const std::string display = desktop_.Display();
  // What xprop says of a window holds (a shell test of its words).
  const auto says = [&](const std::string& xprop_words, const std::string& words) {
    return lq::testing::RunOnDisplay(
               display, {"sh", "-c", "xprop " + xprop_words + " | grep -q '" + words + "'"}) == 0;
  };
  // openbox names its desktops once it runs (four unless configured otherwise); a second one
  // is asked for when it has only one.
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return says("-root _NET_NUMBER_OF_DESKTOPS", "= [0-9]"); }));
  if (says("-root _NET_NUMBER_OF_DESKTOPS", "= 1$")) {
    ASSERT_EQ(lq::testing::RunOnDisplay(display, {"xdotool", "set_num_desktops", "2"}), 0);
  }
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return says("-root _NET_NUMBER_OF_DESKTOPS", "= [2-9]"); }));
  auto elsewhere = Chat("群一");
  auto whole = Chat("群二");
  const std::string id = std::to_string(elsewhere->Window());
  ASSERT_EQ(lq::testing::RunOnDisplay(display, {"xdotool", "set_desktop_for_window", id, "1"}), 0);
  ASSERT_TRUE(lq::e2e::Eventually(60s, [&] { return says("-id " + id + " _NET_WM_DESKTOP", "= 1"); }));
  lq::testing::ClipboardOwner user(display, kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, display, 2, &texts), "");
  const std::string status = Send(program);
  lq::e2e::Eventually(60s, [&] { return whole->Sent().size() >= texts.size(); });
  EXPECT_EQ(elsewhere->Sent(), std::vector<std::string>{});
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  EXPECT_TRUE(says("-id " + id + " _NET_WM_STATE", "DEMANDS_ATTENTION"));
  std::printf("[ chat only marked ] status: %s\n", status.c_str());
  const std::string remedy =
      "；要让窗口管理器激活会话：sway 请在配置中加入 focus_on_window_activation focus，其他窗口管理器请把会话"
      "窗口放到当前工作区，或调低防止窗口抢焦点的级别";
  EXPECT_EQ(
      status,
      "群发完成：1 个会话收到全部 5 段内容；1 个会话有跳过，共跳过 5 次（窗口管理器只把窗口标为需要注意，"
      "没有激活它 5 次）" +
          remedy + lq::e2e::SentUnproven({"群二"}));
  EXPECT_TRUE(lq::e2e::Eventually(60s, [&] {
    return program.Report().Text("编辑框_上次群发") ==
           "上次" + status + "\n跳过 “群一”：窗口管理器只把窗口标为需要注意，没有激活它";
  })) << program.Report().Text("编辑框_上次群发");
}

// The user works in a window of their own during the send: they click into it and type a line,
// again and again, each time just as the send, having moved on, asks for the next chat's
// activation (their click may then win over that request, and the chat is not made active).
// The send waits for their pauses and asks again: no key of the send lands in the user's window
// (no paste, no Return that would send their half line), every line of theirs reaches it and
// none lands in a chat, and each chat gets every text exactly once, none skipped.
TEST_F(GroupSendToChatWindows, AUserAtWorkGetsNoKeyOfTheSendAndGivesNone) {
  auto first = Chat("群一");
  auto second = Chat("群二");
  auto notes =
      std::make_unique<ChatWindow>(desktop_.Display(), folder_, "笔记", std::vector<std::string>{"--above"},
                                   "LqOther");  // the user's window, of a program not listed
  ASSERT_TRUE(notes->Ok());
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  lq::e2e::UserAtWork typist(desktop_.Display(), notes->Window(), {first->Window(), second->Window()});
  ASSERT_TRUE(typist.Ok());
  const auto done = [&] { return program.Report().status_tip.rfind("群发完成", 0) == 0; };
  const auto chat_lines = [&] { return first->Sent().size() + second->Sent().size(); };
  typist.TypeNow();  // at work as the send begins
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return typist.Typed() + typist.Failed() == 1; }));
  program.StartSend();
  while (!done() && typist.Typed() + typist.Failed() < 40) {
    const std::size_t before = chat_lines();
    // once the send has moved on, the user's next line comes as it asks for a chat
    lq::e2e::Eventually(120s, [&] { return done() || chat_lines() > before; });
    if (done()) break;
    const int lines = typist.Typed() + typist.Failed();
    typist.Arm();
    lq::e2e::Eventually(120s, [&] { return done() || typist.Typed() + typist.Failed() > lines; });
  }
  typist.Disarm();
  const std::string status = program.SendStatus();
  lq::e2e::Eventually(60s, [&] { return chat_lines() >= 2 * texts.size(); });
  const int typed = typist.Typed();
  lq::e2e::Eventually(60s, [&] { return notes->Sent().size() >= static_cast<std::size_t>(typed); });
  std::printf("[ user at work ] %d lines typed; status: %s\n", typed, status.c_str());
  EXPECT_EQ(typist.Failed(), 0) << "a click did not give the user's window the focus";
  EXPECT_GE(typed, 2);
  EXPECT_EQ(first->Sent(), Pasted(texts));
  EXPECT_EQ(second->Sent(), Pasted(texts));
  // every line of the user's, and only theirs
  EXPECT_EQ(notes->Sent(), std::vector<std::string>(static_cast<std::size_t>(typed), "abc"));
  EXPECT_EQ(status, "群发完成：2 个会话收到全部 5 段内容" + lq::e2e::SentUnproven({"群一", "群二"}));
}

// A chat whose program gets to its first Ctrl+V only after the paste's limit (busy for 2.5 s, as
// on a loaded machine) pastes the text meant for it once it does: the send asks it for a round
// trip before it puts the next text on the clipboard, and sends its text then. Each chat gets
// every text exactly once, none glued to another, and the line says so.
TEST_F(GroupSendToChatWindows, AChatThatGetsToItsPasteLateSendsItsOwnTextOnce) {
  auto late = Chat("群一", {"--paste-delay", "2500", "--slow-pastes", "1"});
  auto whole = Chat("群二");
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 2, &texts), "");
  const std::string status = Send(program);
  // the chats take their last Return a moment after the send has pressed it
  lq::e2e::Eventually(60s, [&] { return late->Sent().size() + whole->Sent().size() >= 2 * texts.size(); });
  std::printf("[ chat late to its paste ] status: %s\n", status.c_str());
  EXPECT_EQ(late->Sent(), Pasted(texts));
  EXPECT_EQ(whole->Sent(), Pasted(texts));
  EXPECT_EQ(status, "群发完成：2 个会话收到全部 5 段内容" + lq::e2e::SentUnproven({"群一", "群二"}));
}

// 是 to the exit question while a send waits on chats that are slow to fetch each paste: the
// process ends within 2 s of the answer, by itself and with exit status 0, before the send
// has reached its last chat.
TEST_F(GroupSendToChatWindows, YesEndsTheProgramDuringAGroupSendWithinTwoSeconds) {
  std::vector<std::unique_ptr<ChatWindow>> chats;
  for (const char* caption : {"群一", "群二", "群三", "群四"})
    chats.push_back(Chat(caption, {"--paste-delay", "800"}));
  lq::testing::ClipboardOwner user(desktop_.Display(), kUserText);
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 4, &texts), "");
  program.StartSend();
  // the send is under way: the first chat has its first text
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return !chats.front()->Sent().empty(); })) << program.Log();
  const auto [took, end] = program.CloseAnsweringYes();
  std::printf("[ exit after Yes during a send ] %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_GE(took.count(), 0) << "still running a minute after the answer\n" << program.Log();
  EXPECT_LT(took, 2000ms) << program.Log();
  EXPECT_EQ(end.signal, 0) << program.Log();
  EXPECT_EQ(end.exit_code, 0) << program.Log();
  EXPECT_LT(chats.back()->Sent().size(), texts.size());  // the send had not reached its end
}

// The X server killed under the program: idle, during a send and with 群发设置 open. The
// program ends by itself with its own exit status (no signal, so no core file), and its
// settings database opens afterwards with its records.
class XServerLoss : public GroupSendToChatWindows {
 protected:
  void ExpectCleanEnd(lq::e2e::GroupSendProgram& program, const char* when) {
    desktop_.KillServer();
    const std::optional<lq::e2e::ProgramEnd> end = program.WaitForEnd(60s);
    ASSERT_TRUE(end.has_value()) << "still running a minute after the X server's end\n" << program.Log();
    std::printf("[ X server gone, %s ] exit status %d, signal %d\n", when, end->exit_code, end->signal);
    EXPECT_EQ(end->signal, 0) << program.Log();
    EXPECT_EQ(end->exit_code, lq::platform::kXServerGoneExitCode) << program.Log();
    lq::SettingsDatabase database;
    ASSERT_TRUE(database.DbOpen((program.Program() / "lqycq.dll").string(), "mzk")) << program.Log();
    EXPECT_GT(database.DbRecordCount(), 0);
  }
};

TEST_F(XServerLoss, IdleProgramEndsWithItsOwnStatus) {
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(desktop_.Display())) << program.Log();
  ExpectCleanEnd(program, "idle");
}

TEST_F(XServerLoss, ProgramWithGroupSendWindowOpenEndsWithItsOwnStatus) {
  auto chat = Chat("群一");
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_TRUE(program.Start(desktop_.Display())) << program.Log();
  ASSERT_TRUE(program.OpenGroupSendWindow(1)) << program.Log();
  ExpectCleanEnd(program, "群发设置 open");
}

TEST_F(XServerLoss, ProgramEndsWithItsOwnStatusDuringASend) {
  std::vector<std::unique_ptr<ChatWindow>> chats;
  for (const char* caption : {"群一", "群二", "群三"})
    chats.push_back(Chat(caption, {"--paste-delay", "800"}));
  lq::e2e::GroupSendProgram program("programs=LqChat\n");
  std::vector<std::string> texts;
  ASSERT_EQ(StartProgram(program, desktop_.Display(), 3, &texts), "");
  program.StartSend();
  // the send is under way: the first chat has its first text
  ASSERT_TRUE(lq::e2e::Eventually(120s, [&] { return !chats.front()->Sent().empty(); })) << program.Log();
  ExpectCleanEnd(program, "during a send");
}

}  // namespace
