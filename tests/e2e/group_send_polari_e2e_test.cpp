// The group send to Polari (GTK 4), which asks inside its own window before it pastes a text of
// five lines or more: "Paste 8 lines of text to public paste service?", its Paste button
// taking the focus, so that a Return there would upload the text to a public paste service.
// Under openbox and xfwm4, each on its own Xvfb and session bus with the session's
// accessibility on: HexChat in #alpha and Polari in #delta, each watched by a listener. Polari's
// web requests go to a socket of the test's own (its proxy): nothing leaves the machine, and an
// upload would show there.
// The send gives Polari's prompt no Return (no request reaches the proxy, #delta gets nothing),
// counts Polari's texts as not delivered, and its line names the prompt by the question Polari
// shows. A Return of the test's own afterwards does upload: the prompt was still waiting, and
// the proxy would have seen the send's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/compositor_session.h"
#include "e2e/files.h"
#include "e2e/group_send_session.h"
#include "e2e/konversation_chat.h"
#include "e2e/polari_chat.h"
#include "fixtures/irc_chat/irc_chat.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Manager {
  const char* name;
  std::vector<std::string> argv;
};

const Manager kManagers[] = {
    {"openbox", {"openbox", "--sm-disable"}},
    {"xfwm4", {"xfwm4"}},
};

class GroupSendToPolari : public ::testing::TestWithParam<const Manager*> {};

TEST_P(GroupSendToPolari, ItsInWindowPromptGetsNoReturnAndTheLineNamesItsQuestion) {
  const Manager& manager = *GetParam();
  for (const char* program : {manager.argv.front().c_str(), "polari", "mc-tool", "gdbus", "hexchat", "ngircd",
                              "python3", "xdotool", "dbus-daemon", "dbus-send", "xprop"})
    if (!lq::e2e::OnPath(program)) GTEST_SKIP() << "no " << program << " (scripts/setup.sh installs it)";
  if (!fs::exists(lq::e2e::kMissionControl))
    GTEST_SKIP() << "no " << lq::e2e::kMissionControl << " (scripts/setup.sh installs it)";

  char runtime[] = "/tmp/lq_polari_runtime_XXXXXX";
  ASSERT_NE(::mkdtemp(runtime), nullptr);
  const lq::testing::RealChat chat(
      "/tmp/lq_polari_e2e_XXXXXX",
      lq::testing::WindowManager{
          manager.argv, true, {{"XDG_SESSION_TYPE", "x11"}, {"XDG_RUNTIME_DIR", runtime}}},
      {"#alpha"});
  ASSERT_TRUE(chat.Ok()) << manager.name << ": " << chat.failure;
  const std::string& display = chat.Display();
  const std::string bus = lq::e2e::AccessibilityBusOn(display);
  ASSERT_FALSE(bus.empty()) << manager.name << ": the session's accessibility bus did not start";

  const fs::path folder = chat.folder / "polari";
  fs::create_directories(folder);
  lq::testing::IrcListener delta_listener(folder, chat.server->Port(), {"#delta"}, "lqlisten2");
  ASSERT_TRUE(delta_listener.Ok()) << "the listener did not join #delta";
  lq::e2e::ConnectionCatcher proxy;
  ASSERT_TRUE(proxy.Ok()) << "no socket for Polari's proxy";
  const lq::e2e::PolariChat polari(folder, display, chat.server->Port(), "#delta", proxy.Port(), bus);
  ASSERT_TRUE(polari.Ok()) << manager.name << ": " << polari.failure << "\n"
                           << lq::e2e::ReadFile(polari.Log());
  // The room shows before its join has gone through, its input not yet open to keys (the focus
  // on the room's log): a user sends once the room is joined.
  ASSERT_TRUE(lq::e2e::Eventually(180s, [&] { return delta_listener.Arrived("#delta", "lqpolari"); }))
      << manager.name << ": Polari did not join #delta";

  lq::e2e::GroupSendProgram program("programs=Hexchat, polari\n");
  ASSERT_TRUE(program.Ok());
  ASSERT_EQ(program.ReadyToSend(display, 2), "");
  const std::vector<std::string> texts = program.PassTexts();
  // Polari asks before it pastes five lines or more: the first text is such a text.
  ASSERT_GE(lq::e2e::MessageLines(texts.front()).size(), 5u);
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = lq::e2e::MessageLines(text);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  const std::size_t before = chat.listener->Messages().size();

  program.StartSend();
  const std::string status = program.SendStatus();
  const auto alpha = [&] {
    std::vector<std::string> lines;
    const std::vector<lq::testing::ChannelMessage> all = chat.listener->Messages();
    for (std::size_t i = before; i < all.size(); ++i)
      if (all[i].channel == "#alpha") lines.push_back(all[i].text);
    return lines;
  };
  lq::e2e::Eventually(120s, [&] { return alpha().size() >= expected.size(); });

  const std::vector<std::string> requests = proxy.Requests();
  std::printf("[ %s Polari ] #alpha=%zu of %zu; #delta=%zu; requests to the paste service %zu; status: %s\n",
              manager.name, alpha().size(), expected.size(), delta_listener.TextsIn("#delta").size(),
              requests.size(), status.c_str());
  // No Return reached the prompt: Polari uploaded nothing (its Paste button, which holds the
  // focus, would have; see the end) and #delta got nothing.
  EXPECT_EQ(requests, std::vector<std::string>{}) << manager.name << ": Polari uploaded";
  EXPECT_EQ(delta_listener.TextsIn("#delta"), std::vector<std::string>{}) << manager.name;
  EXPECT_EQ(alpha(), expected) << manager.name << "\n" << program.Log();
  // Polari's five texts counted as not delivered, the first held by its prompt, named by the
  // question it asks; HexChat's chat (no accessibility bus for GTK 2 here) sent on the
  // clipboard's proof.
  EXPECT_EQ(status.rfind("群发完成：1 个会话收到全部 5 段内容；1 个会话有跳过，共跳过 5 次", 0), 0u)
      << manager.name << ": " << status;
  const std::string prompt =
      "；“" + polari.Title() + "”：聊天程序弹出了确认窗口，第一段内容还在其中，未发送（Paste ";
  const std::size_t named = status.find(prompt);
  ASSERT_NE(named, std::string::npos) << manager.name << ": " << status;
  // The question as Polari words it, with the number of lines it counted.
  const std::string asked = " lines of text to public paste service?）";
  const std::size_t count_end = status.find(asked, named);
  ASSERT_NE(count_end, std::string::npos) << manager.name << ": " << status;
  const std::string count = status.substr(named + prompt.size(), count_end - named - prompt.size());
  EXPECT_TRUE(!count.empty() &&
              std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
      << manager.name << ": " << status;
  const std::string unproven = lq::e2e::SentUnproven({chat.hexchat->TitleOf("#alpha")});
  EXPECT_TRUE(status.size() >= unproven.size() &&
              status.compare(status.size() - unproven.size(), unproven.size(), unproven) == 0)
      << manager.name << ": " << status;

  // Polari's prompt still waits with its Paste button focused: a Return now uploads, and the
  // proxy sees it.
  ASSERT_EQ(lq::testing::RunOnDisplay(display, {"xdotool", "windowactivate", "--sync",
                                                std::to_string(polari.Window()), "key", "Return"}),
            0);
  EXPECT_TRUE(lq::e2e::Eventually(120s,
                                  [&] {
                                    const std::vector<std::string> now = proxy.Requests();
                                    return !now.empty() &&
                                           now.front().find("paste.gnome.org") != std::string::npos;
                                  }))
      << manager.name << ": a Return into the prompt uploaded nothing";
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

std::string ParamName(const ::testing::TestParamInfo<const Manager*>& info) { return info.param->name; }

std::vector<const Manager*> AllManagers() {
  std::vector<const Manager*> all;
  for (const Manager& manager : kManagers) all.push_back(&manager);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Managers, GroupSendToPolari, ::testing::ValuesIn(AllManagers()), ParamName);

}  // namespace
