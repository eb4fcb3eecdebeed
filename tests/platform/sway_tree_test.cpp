// sway's get_tree answer read into its windows and the focus, the handles of native windows
// beside X ids, and which means a compositor lacks: tables of trees as sway 1.7 writes them.
#include "platform/wlroots/sway_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/native_handles.h"
#include "platform/wlroots/native_wayland.h"

namespace {

using lq::platform::DesktopLack;
using lq::platform::native::IsNativeHandle;
using lq::platform::native::NativeHandle;
using lq::platform::native::NativeNumber;
using lq::platform::wlroots::NativeLack;
using lq::platform::wlroots::NativeMeans;
using lq::platform::wlroots::ParseSwayTree;
using lq::platform::wlroots::SwayTree;
using lq::platform::wlroots::SwayWindow;

// A view as sway describes a native one; `focused` and `urgent` as given.
std::string NativeView(int id, const std::string& title, const std::string& app_id, bool focused = false) {
  // Builds one con the way sway writes an xdg_shell view: no "window" key, pid 4242, urgent false
  // and empty child lists. The parser must list it as a native window with its app_id. The title
  // and app_id are pasted in unescaped, so they must hold no quote or backslash.
  return R"({"id": )" + std::to_string(id) + R"(, "type": "con", "name": ")" + title + R"(", "focused": )" +
         (focused ? "true" : "false") + R"(, "urgent": false, "app_id": ")" + app_id +
         R"(", "pid": 4242, "shell": "xdg_shell", "nodes": [], "floating_nodes": []})";
}
// Builds an xwayland view: app_id null, pid 77, urgent true, and the X window id written in
// decimal under "window" (0x200001 is written as 2097153).
std::string XView(int id, const std::string& title, std::uint32_t window, bool focused = false) {
  return R"({"id": )" + std::to_string(id) + R"(, "type": "con", "name": ")" + title + R"(", "focused": )" +
         (focused ? "true" : "false") +
         R"(, "urgent": true, "app_id": null, "pid": 77, "shell": "xwayland", "window": )" +
         std::to_string(window) +
         R"(, "window_properties": {"class": "LqChat", "instance": "lqchat"}, "nodes": [], "floating_nodes": []})";
}
// root > output > workspace holding `tiled` and `floating`; the workspace focused when asked.
std::string Tree(const std::string& tiled, const std::string& floating = "", bool workspace_focused = false) {
  // The first output, __i3, holds only the empty scratch workspace, so every expected window comes
  // from workspace 1 on HEADLESS-1. The output, workspace and root ids are containers and never
  // show up as windows. `tiled` goes into nodes and `floating` into floating_nodes.
  return R"({"id": 1, "type": "root", "name": "root", "focused": false, "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "focused": false, "nodes": [
      {"id": 2147483646, "type": "workspace", "name": "__i3_scratch", "focused": false, "nodes": [], "floating_nodes": []}]},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "focused": false, "nodes": [
      {"id": 4, "type": "workspace", "name": "1", "focused": )" +
         std::string(workspace_focused ? "true" : "false") + R"(, "nodes": [)" + tiled +
         R"(], "floating_nodes": [)" + floating + R"(]}]}]})";
}

// The SwayWindow that ParseSwayTree should give for NativeView with the same arguments: same con
// id, title, app_id and pid 4242. x_id and urgent keep their defaults.
SwayWindow Native(std::int64_t id, std::string title, std::string app_id, bool focused = false) {
  SwayWindow w;
  w.con_id = id;
  w.title = std::move(title);
  w.app_id = std::move(app_id);
  w.pid = 4242;
  w.focused = focused;
  return w;
}
// Mirrors XView: x_id carries the X window id, pid 77 and urgent true. The JSON's null app_id is
// matched by the default app_id.
SwayWindow X(std::int64_t id, std::string title, std::uint32_t window, bool focused = false) {
  SwayWindow w;
  w.con_id = id;
  w.title = std::move(title);
  w.x_id = window;
  w.pid = 77;
  w.focused = focused;
  w.urgent = true;
  return w;
}

// `what` names the case in a failure message, and `expected` is nullopt where the parser must
// reject the answer.
struct TreeCase {
  const char* what;
  std::string json;
  std::optional<SwayTree> expected;
};

TEST(SwayTree, ReadsWindowsAndFocusFromTheTree) {
  // A splitv container (id 9, name null) holding the focused native view 10 and the X view 11.
  // Only 10 and 11 may come out, in that order, and 9 must not.
  const std::string split_of_two =
      R"({"id": 9, "type": "con", "name": null, "focused": false, "layout": "splitv",
      "nodes": [)" +
      NativeView(10, "#alpha — Konversation", "org.kde.konversation", true) + ", " +
      XView(11, "群一", 0x400007) + R"(], "floating_nodes": []})";
  // Four malformed answers must give nullopt; cutting at 120 characters leaves the JSON
  // unbalanced. A focused workspace with no views gives an empty SwayTree with no focus, so focus
  // on a non-window counts for nothing. Otherwise the tree holds the windows and the con id of the
  // focused one.
  const std::vector<TreeCase> cases = {
      {"not JSON at all", "i3-ipc garbage", std::nullopt},
      {"an array, as get_workspaces answers", R"([{"num": 1}])", std::nullopt},
      {"an object without nodes", R"({"success": true})", std::nullopt},
      {"a tree cut short", Tree(NativeView(5, "a", "b")).substr(0, 120), std::nullopt},
      {"no window at all, the workspace focused", Tree("", "", true), SwayTree{}},
      {"a native window focused, an Xwayland one beside it",
       Tree(NativeView(5, "聊天 A", "org.kde.konversation", true) + ", " + XView(6, "群一", 0x200001)),
       SwayTree{{Native(5, "聊天 A", "org.kde.konversation", true), X(6, "群一", 0x200001)}, 5}},
      {"an Xwayland window focused", Tree(XView(6, "群一", 0x200001, true)),
       SwayTree{{X(6, "群一", 0x200001, true)}, 6}},
      {"a split container is no window; the windows inside it are, in order", Tree(split_of_two),
       SwayTree{{Native(10, "#alpha — Konversation", "org.kde.konversation", true), X(11, "群一", 0x400007)},
                10}},
      {"floating windows after the tiled ones",
       Tree(NativeView(5, "a", "one"), NativeView(7, "b", "two", true)),
       SwayTree{{Native(5, "a", "one"), Native(7, "b", "two", true)}, 7}},
  };
  // The whole optional tree is compared, so window order counts: tiled before floating, e.g. 5
  // then 7 with focus 7 in the last case.
  for (const TreeCase& c : cases) EXPECT_EQ(ParseSwayTree(c.json), c.expected) << c.what;
}

// The view has null name and null app_id and no pid, and it must still be listed rather than
// rejected.
TEST(SwayTree, ANativeWindowWithoutTitleOrAppIdIsStillListed) {
  const std::string view =
      R"({"id": 8, "type": "con", "name": null, "focused": false, "app_id": null, "shell": "xdg_shell", "nodes": []})";
  const std::optional<SwayTree> tree = ParseSwayTree(Tree(view));
  ASSERT_TRUE(tree.has_value());
  ASSERT_EQ(tree->windows.size(), 1u);
  EXPECT_EQ(tree->windows[0].title, "");
  EXPECT_EQ(tree->windows[0].app_id, "");
  // The test expects Native() to hold although both strings came out empty.
  EXPECT_TRUE(tree->windows[0].Native());
  // No view is focused, so focused stays empty.
  EXPECT_EQ(tree->focused, std::nullopt);
}

// Con ids 1 up to 0x7fffffff (2147483647) are expected to get a handle, while 0, negatives and
// 0x80000000 or more get none.
TEST(NativeHandles, NeverCollideWithXIdsAndGiveTheirContainerBack) {
  struct Case {
    std::int64_t con_id;
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{1, true},
                                         {4242, true},
                                         {0x7fffffff, true},
                                         {0, false},
                                         {-3, false},
                                         {0x80000000LL, false},
                                         {0x100000005LL, false}}) {
    const auto handle = NativeHandle(c.con_id);
    EXPECT_EQ(handle.has_value(), c.fits) << c.con_id;
    // No handle means nothing left to check for this id.
    if (!handle) continue;
    // Every handle given must be recognised as native and must turn back into the same con id.
    EXPECT_TRUE(IsNativeHandle(*handle)) << c.con_id;
    EXPECT_EQ(NativeNumber(*handle), c.con_id);
  }
  // X ids are 29 bits wide: the largest, and the id range of Xwayland's first clients.
  for (std::uint32_t x_id : {0x1fffffffu, 0x200001u, 0x400007u}) EXPECT_FALSE(IsNativeHandle(x_id)) << x_id;
}

// In the brace order used here, NativeMeans is two flags followed by a group of four. A false
// first flag gives NoNativeWindowList whatever the rest holds, and the weston row shows that only
// the first lack is named. A false second flag gives NoSwayIpc. In the group, a false first or
// third value gives NoVirtualKeyboard and a false second value gives NoDataControl. The fourth
// value is false in every row, Reachable included.
TEST(NativeLack, NamesTheFirstMeansMissingInTheOrderASendNeedsThem) {
  struct Case {
    const char* what;
    NativeMeans means;
    DesktopLack lack;
  };
  const std::vector<Case> cases = {
      {"sway with all", {true, true, {true, true, true, false}}, DesktopLack::Reachable},
      {"weston: none of it", {false, false, {true, false, false, false}}, DesktopLack::NoNativeWindowList},
      {"a wlroots compositor other than sway",
       {false, false, {true, true, true, false}},
       DesktopLack::NoNativeWindowList},
      {"sway whose IPC does not answer", {true, false, {true, true, true, false}}, DesktopLack::NoSwayIpc},
      {"sway without a virtual keyboard",
       {true, true, {true, true, false, false}},
       DesktopLack::NoVirtualKeyboard},
      {"sway without a seat", {true, true, {false, true, true, false}}, DesktopLack::NoVirtualKeyboard},
      {"sway without data-control", {true, true, {true, false, true, false}}, DesktopLack::NoDataControl},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeLack(c.means), c.lack) << c.what;
}

}  // namespace
