// The real program's group send into Chromium-based chats: a web chat of the suite's own on
// 127.0.0.1 (a text area; Enter posts it) in two Chromium app windows on a private X server
// with openbox. Chromium reads a new clipboard text when the owner changes and pastes a while
// after Ctrl+V: every text must arrive exact and in order, no post may be empty, and the
// user's own clipboard text must never be posted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/group_send_session.h"
#include "fixtures/irc_chat/x_desktop.h"
#include "fixtures/web_chat/web_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUserText = "用户自己复制的文字";

TEST(GroupSendToChromium, EveryTextReachesEachRoomExactAndInOrder) {
  lq::testing::DesktopSession desktop;
  ASSERT_TRUE(desktop.Ok()) << desktop.Failure();
  char pattern[] = "/tmp/lq_chromium_e2e_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  {
    lq::testing::WebChat chat(folder, desktop.Display(), 2);
    ASSERT_TRUE(chat.Ok()) << chat.Failure();
    lq::testing::ClipboardOwner user(desktop.Display(), kUserText);
    ASSERT_TRUE(user.Owns());
    lq::e2e::GroupSendProgram program("programs=Chromium\n");
    ASSERT_EQ(program.ReadyToSend(desktop.Display(), 2), "");
    const std::vector<std::string> expected = lq::e2e::Pasted(program.PassTexts());
    ASSERT_EQ(expected.size(), 5u);

    program.StartSend();
    const std::string status = program.SendStatus();
    // the last post travels to the server a moment after its Return
    lq::e2e::Eventually(60s, [&] { return chat.Posts(1).size() >= 5 && chat.Posts(2).size() >= 5; });
    std::printf("[ Chromium ] status: %s\n", status.c_str());
    for (int room : {1, 2}) {
      SCOPED_TRACE(room);
      const std::vector<std::string> posts = chat.Posts(room);
      for (const std::string& post : posts) {
        EXPECT_FALSE(post.empty()) << "an empty post";
        EXPECT_EQ(post.find(kUserText), std::string::npos) << "the user's clipboard text was posted";
      }
      EXPECT_EQ(posts, expected);
    }
    // (this session has no accessibility bus: the rooms' inputs cannot be read)
    EXPECT_EQ(status,
              "群发完成：2 个会话收到全部 5 段内容" +
                  lq::e2e::SentUnproven({lq::testing::WebChat::Title(1), lq::testing::WebChat::Title(2)}));
    EXPECT_EQ(lq::testing::ReadClipboard(desktop.Display(), 10s), std::string(kUserText));
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
