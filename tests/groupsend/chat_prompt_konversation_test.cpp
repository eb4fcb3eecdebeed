// The send against a real chat program that asks before a large paste: Konversation (Qt 5) on
// a private X server with openbox, joined to a channel of a private ngircd that a listening
// client watches, with the desktop's accessibility bus on as a screen reader's session has it.
// A one-line text goes out proven by what Konversation's input shows; a text of several lines
// opens its Large Paste Warning, which gets no Return, holds the text, and is named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/konversation_chat.h"
#include "fixtures/irc_chat/irc_chat.h"
#include "orchestration/group_send.h"
#include "platform/atspi_input.h"
#include "platform/x11_chat_desktop.h"
#include "platform/x11_clipboard.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::testing::XWindowId;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class KonversationPrompt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v konversation >/dev/null && command -v dbus-daemon >/dev/null") != 0) return;
    char pattern[] = "/tmp/lq_konversation_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    // A session bus of the desktop's own: its address is the test's while the desktop lives.
    desktop_ = new lq::testing::DesktopSession(lq::testing::WindowManager{.session_bus = true});
    if (!desktop_->Ok()) return;
    const std::string display = desktop_->Display();
    // The session's accessibility on as a screen reader turns it on when it starts (Qt programs
    // go on the accessibility bus for a screen reader only); programs started after it expose
    // themselves there.
    const std::string bus = lq::e2e::AccessibilityBusOn(display);
    if (bus.empty()) return;
    server_ = new lq::testing::IrcServer(folder_, "lqtest");
    if (!server_->Ok()) return;
    listener_ = new lq::testing::IrcListener(folder_, server_->Port(), {"#alpha"});
    if (!listener_->Ok()) return;
    konversation_ = new lq::e2e::KonversationChat(folder_, display, server_->Port(), "#alpha", bus);
    if (konversation_->Ok()) chat_ = konversation_->Window();
  }
  static void TearDownTestSuite() {
    delete konversation_;
    delete listener_;
    delete server_;
    delete desktop_;
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  void SetUp() override {
    if (folder_.empty()) GTEST_SKIP() << "konversation or dbus-daemon is not installed";
    ASSERT_TRUE(konversation_ != nullptr && konversation_->Ok())
        << (konversation_ ? konversation_->failure : "the session's accessibility bus did not start") << "\n"
        << Log();
    lq::platform::UseFocusedInputReader(LQ_ATSPI_READER);
    desk_ = lq::platform::X11ChatDesktop::Open(desktop_->Display().c_str());
    clipboard_ = lq::platform::X11ClipboardOwner::Start(desktop_->Display().c_str());
    ASSERT_TRUE(desk_ && clipboard_);
  }
  static std::string Log() {
    std::ifstream in(folder_ / "konversation.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  lq::GroupSendReport Send(const std::string& first, const std::string& second) {
    lq::GroupSendInputs inputs{
        .flags = {.auto_send = 0, .three_star = 1, .two_star = 1},
        .chat_handles = {static_cast<lq::platform::WindowHandle>(chat_)},
        .three_star_text = [first] { return first; },
        .two_star_text = [second] { return second; },
        .chat_titles = {{static_cast<lq::platform::WindowHandle>(chat_), "#alpha — Konversation"}}};
    return lq::SendToChats(inputs, *desk_, *clipboard_, lq::GroupSendSettings{}, cancel_);
  }

  static inline fs::path folder_;
  static inline lq::testing::DesktopSession* desktop_ = nullptr;
  static inline lq::testing::IrcServer* server_ = nullptr;
  static inline lq::testing::IrcListener* listener_ = nullptr;
  static inline lq::e2e::KonversationChat* konversation_ = nullptr;
  static inline XWindowId chat_ = 0;
  std::unique_ptr<lq::platform::X11ChatDesktop> desk_;
  std::unique_ptr<lq::platform::X11ClipboardOwner> clipboard_;
  lq::CancelToken cancel_;
};

// First the one-line texts: both reach the channel, proven by what Konversation's input shows (the fixture
// waits until the bus lists it, so the line names no chat as unproven). Then a text of several lines:
// Konversation asks in a window of its own, which gets no Return and stays open holding it; that text and
// the one after it count as not delivered, and the line names the prompt and which text it holds.
TEST_F(KonversationPrompt, OneLineTextsProvenALargePasteWarningNeverAnswered) {
  const lq::GroupSendReport sent = Send("三星计划 12345", "二星计划 67");
  lq::testing::XDesktop x(desktop_->Display());
  EXPECT_TRUE(x.WaitFor(60s, [] { return listener_->Messages().size() >= 2; }));
  EXPECT_EQ(listener_->TextsIn("#alpha"), (std::vector<std::string>{"三星计划 12345", "二星计划 67"}));
  EXPECT_EQ(sent.complete, 1) << lq::SendReportDetails(sent);
  EXPECT_EQ(lq::SendReportText(sent), "群发完成：1 个会话收到全部 2 段内容");
  std::printf("[ konversation ] %s\n", lq::SendReportText(sent).c_str());

  const lq::GroupSendReport asked = Send("三星计划\n第二行\n第三行\n第四行 12345", "二星计划 89");
  XWindowId warning = 0;
  for (XWindowId w : x.ClientList())
    if (Has(x.Title(w), "Large Paste Warning")) warning = w;
  EXPECT_NE(warning, 0u) << "the warning is no longer open: something answered it";
  EXPECT_EQ(asked.complete, 0);
  EXPECT_EQ(asked.skips_by_reason[static_cast<int>(lq::ChatSkip::Prompt)], 1);
  EXPECT_EQ(asked.skips_by_reason[static_cast<int>(lq::ChatSkip::TextLeft)], 1);
  ASSERT_EQ(asked.skipped_chats.size(), 1u);
  EXPECT_EQ(asked.skipped_chats[0].prompt_text, 1);
  const std::string line = lq::SendReportText(asked);
  EXPECT_TRUE(Has(line, "“#alpha — Konversation”：聊天程序弹出了确认窗口，第一段内容还在其中，未发送"))
      << line;
  // The prompt named by its window's title when the manager listed it first, else by the
  // focused object the accessibility bus shows (a button of the warning, or what Konversation
  // still marks focused in its main window while the warning comes up).
  EXPECT_TRUE(Has(line, "未发送（Large Paste Warning") || Has(line, "未发送（push button “") ||
              Has(line, "未发送（table cell “"))
      << line;
  // The warning still holds the text: nothing more reached the channel.
  EXPECT_EQ(listener_->TextsIn("#alpha"), (std::vector<std::string>{"三星计划 12345", "二星计划 67"}));
  std::printf("[ konversation ] %s\n", line.c_str());
}

}  // namespace
