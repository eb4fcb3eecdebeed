// KWin's answer about its windows (the list script's JSON, as KWin 5.27 writes it) read into
// windows and the one in front, KWin's ids given numbers for native handles, and which means
// KWin's session lacks: tables of cases.
#include "platform/kwin/kwin_windows.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kwin/kwin_native.h"
#include "platform/native/native_handles.h"

namespace {

using lq::platform::DesktopLack;
using lq::platform::kwin::ActivateScript;
using lq::platform::kwin::KwinLack;
using lq::platform::kwin::KwinMeans;
using lq::platform::kwin::KwinNumbers;
using lq::platform::kwin::KwinWindow;
using lq::platform::kwin::KwinWindows;
using lq::platform::kwin::ParseKwinWindows;

constexpr const char* kTerminal = "{a19f977c-bef2-4b6b-8e24-6ba8fc4e4a8b}";
constexpr const char* kChat = "{0c6d3c1e-5f0b-4a3c-9d55-8e2a7f1b4c20}";

TEST(KwinWindows, ReadsWindowsAndTheOneInFront) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<KwinWindows> expected;
  };
  const std::string native_terminal =
      std::string(R"({"id":")") + kTerminal +
      R"(","x":0,"title":"Wayland Terminal","app":"org.freedesktop.weston.wayland-terminal","normal":true,"pid":14750})";
  const std::string x_chat = std::string(R"({"id":")") + kChat +
                             R"(","x":2097153,"title":"群一","app":"lqchat","normal":true,"pid":7})";
  const KwinWindow terminal{kTerminal, 0,    "Wayland Terminal", "org.freedesktop.weston.wayland-terminal",
                            true,      14750};
  const KwinWindow chat{kChat, 0x200001, "群一", "lqchat", true, 7};
  const std::vector<Case> cases = {
      {"not JSON at all", "TypeError: workspace.clientList is not a function", std::nullopt},
      {"an array, not the answer's object", "[1, 2]", std::nullopt},
      {"an object without a list of windows", R"({"active": ""})", std::nullopt},
      {"the answer cut short", R"({"active":"","windows":[)" + native_terminal.substr(0, 40), std::nullopt},
      {"no window at all, none in front", R"({"active":"","windows":[]})", KwinWindows{}},
      {"a native window in front, an Xwayland one beside it",
       R"({"active":")" + std::string(kTerminal) + R"(","windows":[)" + native_terminal + "," + x_chat + "]}",
       KwinWindows{{terminal, chat}, kTerminal}},
      {"an Xwayland window in front",
       R"({"active":")" + std::string(kChat) + R"(","windows":[)" + x_chat + "]}",
       KwinWindows{{chat}, kChat}},
      // KWin 5 has no windowId for a native window: the script leaves 0; a value no X id can
      // be is no X window's either.
      {"an X id out of X's range is a native window",
       R"({"active":"","windows":[{"id":"{1}","x":4294967296,"title":"t","app":"a","normal":true,"pid":1}]})",
       KwinWindows{{{"{1}", 0, "t", "a", true, 1}}, ""}},
      {"a window without an id is left out, the others kept",
       R"({"active":"","windows":[{"id":"","x":0,"title":"nameless"},)" + native_terminal + "]}",
       KwinWindows{{terminal}, ""}},
      {"a dialog is listed as no normal window",
       R"({"active":"","windows":[{"id":"{2}","x":0,"title":"粘贴多行？","app":"org.kde.konversation","normal":false,"pid":3}]})",
       KwinWindows{{{"{2}", 0, "粘贴多行？", "org.kde.konversation", false, 3}}, ""}},
      {"items that are no objects are skipped", R"({"active":"","windows":[null, 5, "x", )" + x_chat + "]}",
       KwinWindows{{chat}, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKwinWindows(c.json), c.expected) << c.name;
}

TEST(KwinWindows, ANativeWindowIsOneWithoutAnXWindow) {
  EXPECT_TRUE((KwinWindow{kTerminal, 0}).Native());
  EXPECT_FALSE((KwinWindow{kChat, 0x200001}).Native());
}

// A window keeps its number for the run, a new one gets the next, and every number makes a
// native handle that gives the number back and that no X id can be.
TEST(KwinNumbers, EachWindowKeepsItsOwnNumberAndHandle) {
  KwinNumbers numbers;
  const std::int64_t terminal = numbers.NumberOf(kTerminal);
  const std::int64_t chat = numbers.NumberOf(kChat);
  EXPECT_EQ(terminal, 1);
  EXPECT_EQ(chat, 2);
  EXPECT_EQ(numbers.NumberOf(kTerminal), terminal);
  EXPECT_EQ(numbers.IdOf(terminal), kTerminal);
  EXPECT_EQ(numbers.IdOf(chat), kChat);
  EXPECT_EQ(numbers.IdOf(3), "");
  EXPECT_EQ(numbers.IdOf(0), "");
  std::set<lq::platform::WindowHandle> handles;
  for (int i = 0; i < 100; ++i) {
    const auto handle = lq::platform::native::NativeHandle(numbers.NumberOf("{w" + std::to_string(i) + "}"));
    ASSERT_TRUE(handle.has_value());
    EXPECT_TRUE(lq::platform::native::IsNativeHandle(*handle));
    EXPECT_EQ(numbers.IdOf(lq::platform::native::NativeNumber(*handle)), "{w" + std::to_string(i) + "}");
    handles.insert(*handle);
  }
  EXPECT_EQ(handles.size(), 100u);
}

// The id goes into the script as a string: nothing but a UUID's characters reaches it, so no id
// can end the string and run a script of its own.
TEST(KwinWindows, AnIdIsPutIntoTheActivationScriptAsAStringOnly) {
  const std::string script = ActivateScript(kChat);
  EXPECT_NE(script.find(std::string("var want = \"") + kChat + "\""), std::string::npos) << script;
  const std::string hostile = ActivateScript("{1}\"; workspace.slotKillWindow(); \"");
  EXPECT_EQ(hostile.find("slotKillWindow"), std::string::npos) << hostile;
  EXPECT_NE(hostile.find("var want = \"{1}aced\""), std::string::npos) << hostile;
}

TEST(KwinLack, NamesTheFirstMeansMissingInTheOrderASendNeedsThem) {
  struct Case {
    const char* name;
    KwinMeans means;
    DesktopLack expected;
  };
  const std::vector<Case> cases = {
      {"KWin with the desktop entry installed", {true, {true, true, false, true}}, DesktopLack::Reachable},
      {"KWin without the desktop entry: no fake input",
       {true, {true, true, false, false}},
       DesktopLack::NoFakeInput},
      {"a virtual keyboard is no use to KWin's back-end",
       {true, {true, true, true, false}},
       DesktopLack::NoFakeInput},
      {"no seat", {true, {false, true, false, true}}, DesktopLack::NoFakeInput},
      {"no data-control", {true, {true, false, false, true}}, DesktopLack::NoDataControl},
      {"scripting gave no answer", {false, {true, true, false, true}}, DesktopLack::NoKwinScripting},
  };
  for (const Case& c : cases) EXPECT_EQ(KwinLack(c.means), c.expected) << c.name;
}

}  // namespace
