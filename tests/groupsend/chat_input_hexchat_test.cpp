// The send proven by what a real chat's input shows: HexChat (GTK 2, with the accessibility
// bridge module a desktop session loads) on a private X server with openbox, joined to a
// channel of a private ngircd that a listening client watches, the session's accessibility bus
// on. Its input is read holding the text alone before Return and empty after it; an input that
// already held a stray letter gets no Return.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/irc_chat/irc_chat.h"
#include "orchestration/group_send.h"
#include "platform/atspi_input.h"
#include "platform/x11_chat_desktop.h"
#include "platform/x11_clipboard.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lq::platform::InputView;
using lq::platform::WindowHandle;

class HexChatInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v hexchat >/dev/null && command -v dbus-daemon >/dev/null") != 0 ||
        !fs::exists("/usr/lib/x86_64-linux-gnu/gtk-2.0/modules/libatk-bridge.so"))
      return;
    char pattern[] = "/tmp/lq_hexchat_input_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    // A session bus of the desktop's own: its address is the test's while the desktop lives.
    desktop_ = new lq::testing::DesktopSession(lq::testing::WindowManager{.session_bus = true});
    if (!desktop_->Ok()) return;
    const std::string display = desktop_->Display();
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    server_ = new lq::testing::IrcServer(folder_, "lqtest");
    if (!server_->Ok()) return;
    listener_ = new lq::testing::IrcListener(folder_, server_->Port(), {"#alpha"});
    if (!listener_->Ok()) return;
    hexchat_ = new lq::testing::HexChat(
        folder_, display, *server_, {"#alpha"}, "lqsender",
        {{"DBUS_SESSION_BUS_ADDRESS", address}, {"GTK_MODULES", "gail:atk-bridge"}, {"NO_AT_BRIDGE", "0"}});
  }
  static void TearDownTestSuite() {
    delete hexchat_;
    delete listener_;
    delete server_;
    delete desktop_;
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  void SetUp() override {
    if (folder_.empty())
      GTEST_SKIP() << "hexchat, dbus-daemon or the GTK 2 accessibility bridge is not installed";
    ASSERT_TRUE(hexchat_ && hexchat_->Ok()) << (hexchat_ ? hexchat_->Failure() : "no session");
    chat_ = static_cast<WindowHandle>(hexchat_->ChannelWindows()[0]);
    lq::platform::UseFocusedInputReader(LQ_ATSPI_READER);
    desk_ = lq::platform::X11ChatDesktop::Open(desktop_->Display().c_str());
    clipboard_ = lq::platform::X11ClipboardOwner::Start(desktop_->Display().c_str());
    ASSERT_TRUE(desk_ && clipboard_);
    // HexChat is on the accessibility bus once its channel's input is seen there.
    lq::testing::XDesktop x(desktop_->Display());
    InputView view;
    x.WaitFor(120s, [&] {
      x.Activate(chat_);
      view = desk_->FocusedInput(chat_);
      return view.kind == InputView::Kind::Input;
    });
    ASSERT_EQ(view.kind, InputView::Kind::Input) << view.text;
  }
  lq::GroupSendReport Send(const std::string& text) {
    const std::string title = hexchat_->TitleOf("#alpha");
    lq::GroupSendInputs inputs{.flags = {.auto_send = 0, .three_star = 1},
                               .chat_handles = {chat_},
                               .three_star_text = [text] { return text; },
                               .chat_titles = {{chat_, title}}};
    return lq::SendToChats(inputs, *desk_, *clipboard_, lq::GroupSendSettings{}, cancel_);
  }

  static inline fs::path folder_;
  static inline lq::testing::DesktopSession* desktop_ = nullptr;
  static inline lq::testing::IrcServer* server_ = nullptr;
  static inline lq::testing::IrcListener* listener_ = nullptr;
  static inline lq::testing::HexChat* hexchat_ = nullptr;
  WindowHandle chat_ = 0;
  std::unique_ptr<lq::platform::X11ChatDesktop> desk_;
  std::unique_ptr<lq::platform::X11ClipboardOwner> clipboard_;
  lq::CancelToken cancel_;
};

// A text proven in the input before Return and gone from it after: it reaches the channel and
// the chat is not named as sent unproven. Then a stray "v" in the input (a Ctrl that did not
// reach the server with its V): the pasted text joins it, the input no longer holds the text
// alone, no Return goes out, and the chat is named with the text left in its input.
TEST_F(HexChatInput, AProvenPasteIsSentAStrayLetterBeforeItGetsNoReturn) {
  const lq::GroupSendReport sent = Send("三星计划 12345");
  lq::testing::XDesktop x(desktop_->Display());
  EXPECT_TRUE(x.WaitFor(60s, [] { return !listener_->TextsIn("#alpha").empty(); }));
  EXPECT_EQ(listener_->TextsIn("#alpha"), std::vector<std::string>{"三星计划 12345"});
  EXPECT_EQ(lq::SendReportText(sent), "群发完成：1 个会话收到全部 1 段内容");
  EXPECT_TRUE(sent.unproven_chats.empty());

  x.Activate(chat_);
  ASSERT_EQ(lq::testing::RunOnDisplay(desktop_->Display(), {"xdotool", "type", "v"}), 0);
  ASSERT_TRUE(x.WaitFor(60s, [&] { return desk_->FocusedInput(chat_).text == "v"; }));
  const lq::GroupSendReport held = Send("二星计划 67");
  EXPECT_EQ(held.complete, 0);
  EXPECT_EQ(held.skips_by_reason[static_cast<int>(lq::ChatSkip::NotShown)], 1) << lq::SendReportText(held);
  EXPECT_EQ(desk_->FocusedInput(chat_).text, "v二星计划 67");
  EXPECT_NE(lq::SendReportText(held).find("的输入框里还留有未发送的内容"), std::string::npos);
  EXPECT_EQ(listener_->TextsIn("#alpha"), std::vector<std::string>{"三星计划 12345"});
  std::printf("[ hexchat input ] %s\n", lq::SendReportText(held).c_str());
}

}  // namespace
