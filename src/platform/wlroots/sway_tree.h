#pragma once
// sway's own word on its windows: the answer to its IPC's get_tree, a tree of outputs,
// workspaces and containers, read into the windows it holds and the one with the focus.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lq::platform::wlroots {

// A window (a view) of sway's tree.
struct SwayWindow {
  std::int64_t con_id = 0;            // sway's container id ("id"), unique for sway's run
  std::string title;                  // "name"; "" when it has none
  std::string app_id;                 // a native window's app_id; "" for Xwayland or none
  std::optional<std::uint32_t> x_id;  // the X window of an Xwayland view ("window")
  std::int64_t pid = 0;
  bool focused = false;
  bool urgent = false;
  bool operator==(const SwayWindow&) const = default;
  bool Native() const { return !x_id.has_value(); }
};

struct SwayTree {
  std::vector<SwayWindow> windows;  // in the tree's order (outputs, workspaces, tiled then floating)
  // The con_id of the node with the focus when it is a window; nullopt when the focus is on a
  // workspace, an output or nothing (the user's focus is on no window).
  std::optional<std::int64_t> focused;
  bool operator==(const SwayTree&) const = default;
};

// The tree's windows, or nullopt when `json` is no get_tree answer (not JSON, not an object
// with nodes).
std::optional<SwayTree> ParseSwayTree(std::string_view json);

}  // namespace lq::platform::wlroots
