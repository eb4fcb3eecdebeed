#pragma once
// The lines between the program and its accessibility-bus reader (lqplan-atspi-reader): a
// request names a process and the time its read may take; the answer is what that process
// shows of its focused object. One line each, so a text with line ends in it stays one line.
//
//   request  "<process> <limit in ms>"
//   answer   "<kind> <text>"   kind: not-exposed, no-answer, input, prompt, elsewhere; the text
//                              with "\" written "\\", a line feed "\n", a carriage return "\r"
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/chat_desktop.h"

namespace lq::platform {

// How long one call of the reader to a program over the bus may take: an answer may come that
// much after its request's limit.
inline constexpr std::chrono::milliseconds kAtspiCallTimeout{400};

struct FocusedInputRequest {
  pid_t process = 0;
  std::chrono::milliseconds limit{0};
  bool operator==(const FocusedInputRequest&) const = default;
};

// Each without its line end.
std::string RequestLine(const FocusedInputRequest& request);
std::optional<FocusedInputRequest> ParseRequestLine(std::string_view line);
std::string AnswerLine(const InputView& view);
std::optional<InputView> ParseAnswerLine(std::string_view line);

}  // namespace lq::platform
