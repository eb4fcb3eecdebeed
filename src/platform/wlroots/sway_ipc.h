#pragma once
// What the native back-end reads of sway's IPC besides the platform's own exchange
// (platform/wayland_session.h).
#include <optional>
#include <string>

#include "platform/wayland_session.h"

namespace lq::platform::wlroots {

using platform::AskSway;
using platform::RunSwayCommand;
using platform::SwayMessage;

// How many keyboards sway lists among its input devices (get_inputs); nullopt when it did not
// answer.
std::optional<int> SwayKeyboards(const std::string& socket);

}  // namespace lq::platform::wlroots
