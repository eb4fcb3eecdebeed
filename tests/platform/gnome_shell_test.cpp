// The answers of the program's GNOME Shell extension read (its list of windows as it writes
// it, its word on a chord), and which means GNOME's session lacks: tables of cases.
#include "platform/gnome/gnome_shell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gnome/gnome_native.h"

namespace {

using lq::platform::DesktopLack;
using lq::platform::KeyChord;
using lq::platform::KeyResult;
using lq::platform::gnome::ChordName;
using lq::platform::gnome::ChordResult;
using lq::platform::gnome::GnomeLack;
using lq::platform::gnome::ParseShellWindows;
using lq::platform::gnome::ShellWindow;
using lq::platform::gnome::ShellWindows;

TEST(ShellWindows, ReadsWindowsAndTheFocusedOne) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<ShellWindows> expected;
  };
  // Ids beyond 53 bits come as text and stay whole.
  const std::string konversation =
      R"({"id":"18446744073709551557","title":"#alpha — Konversation","app":"org.kde.konversation","normal":true,"x":0,"pid":31})";
  const std::string x_chat = R"({"id":"7","title":"群一","app":"LqChat","normal":true,"x":2097153,"pid":7})";
  const ShellWindow native{18446744073709551557ull, 0, "#alpha — Konversation", "org.kde.konversation", true};
  const ShellWindow x{7, 2097153, "群一", "LqChat", true};
  const std::vector<Case> cases = {
      {"a native and an X window, the native one focused",
       R"({"focus":"18446744073709551557","windows":[)" + konversation + "," + x_chat + "]}",
       ShellWindows{{native, x}, 18446744073709551557ull}},
      {"none focused (the overview, a locked screen)", R"({"focus":"","windows":[)" + x_chat + "]}",
       ShellWindows{{x}, 0}},
      {"a dialog",
       R"({"focus":"","windows":[{"id":"9","title":"Server List","app":"a","normal":false,"x":0}]})",
       ShellWindows{{{9, 0, "Server List", "a", false}}, 0}},
      {"a window without an id is left out",
       R"({"focus":"","windows":[{"title":"lost","x":0},)" + x_chat + "]}", ShellWindows{{x}, 0}},
      {"an X id beyond X's 29 bits is no X window's",
       R"({"focus":"","windows":[{"id":"3","title":"t","app":"a","normal":true,"x":1073741824}]})",
       ShellWindows{{{3, 0, "t", "a", true}}, 0}},
      {"no list", R"({"focus":""})", std::nullopt},
      {"not JSON", "Error: no such method", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseShellWindows(c.json), c.expected) << c.name;
}

TEST(ShellWindows, ChordsAndTheirAnswers) {
  EXPECT_EQ(ChordName(KeyChord::CtrlV), "ctrl-v");
  EXPECT_EQ(ChordName(KeyChord::Return), "return");
  EXPECT_EQ(ChordName(KeyChord::CtrlReturn), "ctrl-return");
  const std::vector<std::pair<const char*, KeyResult>> answers = {
      {"pressed", KeyResult::Pressed},
      {"not-focused", KeyResult::NotFocused},
      {"modifiers-held", KeyResult::ModifiersHeld},
      {"user-active", KeyResult::UserActive},
      {"keyboard-grabbed", KeyResult::KeyboardGrabbed},
      {"no-key", KeyResult::NoKey},
      // An answer of another version of the extension presses nothing the send can count on.
      {"pressed-twice", KeyResult::NotFocused},
      {"", KeyResult::NotFocused},
  };
  for (const auto& [answer, result] : answers) EXPECT_EQ(ChordResult(answer), result) << answer;
}

TEST(ShellWindows, TheMeansMissingFirstIsNamed) {
  EXPECT_EQ(GnomeLack(true, true), DesktopLack::Reachable);
  EXPECT_EQ(GnomeLack(false, true), DesktopLack::NoShellExtension);
  EXPECT_EQ(GnomeLack(false, false), DesktopLack::NoShellExtension);
  // Without Xwayland no text can be offered and no paste proven.
  EXPECT_EQ(GnomeLack(true, false), DesktopLack::NoDataControl);
}

}  // namespace
