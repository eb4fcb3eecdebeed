#pragma once
// sway's IPC (the i3 IPC: "i3-ipc", a 32-bit length and type, then the payload, JSON
// answers) over its socket, one connection per question.
#include <cstdint>
#include <optional>
#include <string>

namespace lq::platform::wlroots {

enum class SwayMessage : std::uint32_t {
  RunCommand = 0,
  GetTree = 4,
  GetInputs = 100,
};

// sway's answer to one message on the socket `socket`; nullopt when the socket could not be
// reached or gave no whole answer within a second.
std::optional<std::string> AskSway(const std::string& socket, SwayMessage message,
                                   const std::string& payload = {});

// Runs `command` (sway's own command language); whether sway says every part of it succeeded.
bool RunSway(const std::string& socket, const std::string& command);

// How many keyboards sway lists among its input devices (get_inputs); nullopt when it did not
// answer.
std::optional<int> SwayKeyboards(const std::string& socket);

}  // namespace lq::platform::wlroots
