#pragma once
// What the native back-end reads of sway's IPC besides the platform's own exchange
// (platform/wayland_session.h).
#include <optional>
#include <string>

#include "platform/wayland_session.h"
#include "platform/wlroots/sway_tree.h"

namespace lq::platform::wlroots {

// sway's windows and its focus (get_tree); nullopt when it gave no tree.
std::optional<SwayTree> AskSwayTree(const std::string& socket);

// How many keyboards sway lists among its input devices (get_inputs); nullopt when it did not
// answer.
std::optional<int> SwayKeyboards(const std::string& socket);

}  // namespace lq::platform::wlroots
