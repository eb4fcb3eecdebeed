#include "platform/wayland_session.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lq::platform {

namespace {
constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
// A tree of many windows runs to a few hundred kilobytes; far more is no answer of sway's.
constexpr std::uint32_t kLongestAnswer = 64u * 1024u * 1024u;
constexpr int kAnswerWaitMs = 1000;

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, char* bytes, std::size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kAnswerWaitMs) <= 0) return false;
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}
}  // namespace

std::string SwaySocket() {
  const char* socket = std::getenv("SWAYSOCK");
  return socket != nullptr ? socket : "";
}

std::optional<std::string> AskSway(const std::string& socket_path, SwayMessage message,
                                   const std::string& payload) {
  sockaddr_un address{};
  if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    char header[kMagicSize + 8];
    std::memcpy(header, kMagic, kMagicSize);
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto type = static_cast<std::uint32_t>(message);
    std::memcpy(header + kMagicSize, &length, 4);
    std::memcpy(header + kMagicSize + 4, &type, 4);
    char answer_header[kMagicSize + 8];
    if (WriteAll(fd, header, sizeof header) && WriteAll(fd, payload.data(), payload.size()) &&
        ReadAll(fd, answer_header, sizeof answer_header) &&
        std::memcmp(answer_header, kMagic, kMagicSize) == 0) {
      std::uint32_t answer_length = 0;
      std::memcpy(&answer_length, answer_header + kMagicSize, 4);
      if (answer_length <= kLongestAnswer) {
        std::string text(answer_length, '\0');
        if (ReadAll(fd, text.data(), text.size())) answer = std::move(text);
      }
    }
  }
  ::close(fd);
  return answer;
}

// One result per part of the command: [{"success": true}, ...] when each was done.
bool RunSwayCommand(const std::string& socket, const std::string& command) {
  const std::optional<std::string> answer = AskSway(socket, SwayMessage::RunCommand, command);
  if (!answer) return false;
  const auto says = [&](const char* spaced, const char* tight) {
    return answer->find(spaced) != std::string::npos || answer->find(tight) != std::string::npos;
  };
  return says("\"success\": true", "\"success\":true") && !says("\"success\": false", "\"success\":false");
}

bool SwayFocusXWindow(const std::string& socket, unsigned long x_window) {
  return RunSwayCommand(socket, "[id=" + std::to_string(x_window) + "] focus");
}

}  // namespace lq::platform
