// Native windows' app_ids as the chat list names them: a browser's app window by the app name
// it has as its X instance, every other window by its app_id, so that a name the user put in
// the list under X picks the same chat natively, and only it.
#include "platform/native/native_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/chat_desktop.h"
#include "orchestration/chat_discovery.h"

namespace {

using lq::platform::ClientWindow;
using lq::platform::native::NativeClientWindow;

struct Case {
  const char* app_id;
  const char* instance;
};

TEST(NativeClientWindow, ABrowsersAppWindowIsNamedByItsAppNameAndOtherWindowsByTheirAppId) {
  const Case cases[] = {
      {"chrome-127.0.0.1__room_1-Default", "127.0.0.1__room_1"},
      {"chrome-web.example.com__-Profile 1", "web.example.com__"},                  // a profile of the user's
      {"chrome-my-chat.example.org__inbox-Default", "my-chat.example.org__inbox"},  // '-' in the host
      {"chromium", "chromium"},  // the browser's own window
      {"org.kde.konversation", "org.kde.konversation"},
      {"Slack", "Slack"},                      // an Electron program
      {"chrome-", "chrome-"},                  // no app name, no profile
      {"chrome--Default", "chrome--Default"},  // an empty app name
      {"chrome-room-", "chrome-room-"},        // an empty profile
      {"chrome-room", "chrome-room"},          // no profile
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_id);
    const ClientWindow window = NativeClientWindow(0x80000007u, "room 1", c.app_id, true);
    EXPECT_EQ(window.instance, c.instance);
    EXPECT_EQ(window.class_name, c.app_id);
    EXPECT_EQ(window.handle, 0x80000007u);
    EXPECT_EQ(window.title, "room 1");
  }
}

// The name a room has under X lists that room natively and no other; the browser's own name
// lists none of its app windows, as under X where their class is the browser's.
TEST(NativeClientWindow, TheInstanceNameUnderXPicksThatRoomAloneNatively) {
  const std::vector<ClientWindow> windows = {
      NativeClientWindow(0x80000001u, "room 1", "chrome-127.0.0.1__room_1-Default", true),
      NativeClientWindow(0x80000002u, "room 2", "chrome-127.0.0.1__room_2-Default", true),
      NativeClientWindow(0x80000003u, "新标签页", "chromium", true),
  };
  const struct {
    std::vector<std::string> programs;
    std::vector<bool> listed;
  } cases[] = {
      {{"127.0.0.1__room_1"}, {true, false, false}},
      {{"127.0.0.1__ROOM_2"}, {false, true, false}},  // any case, as under X
      {{"chrome-127.0.0.1__room_2-Default"}, {false, true, false}},
      {{"chromium"}, {false, false, true}},
      {{"127.0.0.1"}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programs.front());
    for (std::size_t i = 0; i < windows.size(); ++i)
      EXPECT_EQ(lq::IsProgramWindow(windows[i], c.programs), c.listed[i]) << windows[i].title;
  }
}

}  // namespace
