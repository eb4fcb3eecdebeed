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
constexpr std::uint32_t kRunCommand = 0;
constexpr std::size_t kLongestAnswer = 64 * 1024;
}  // namespace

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
    if (::poll(&p, 1, kSocketAnswerWaitMs) <= 0) return false;
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string SwaySocket() {
  const char* socket = std::getenv("SWAYSOCK");
  return socket != nullptr ? socket : "";
}

bool RunSwayCommand(const std::string& socket_path, const std::string& command) {
  sockaddr_un address{};
  if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool success = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    char header[kMagicSize + 8];
    std::memcpy(header, kMagic, kMagicSize);
    const auto length = static_cast<std::uint32_t>(command.size());
    std::memcpy(header + kMagicSize, &length, 4);
    std::memcpy(header + kMagicSize + 4, &kRunCommand, 4);
    char answer_header[kMagicSize + 8];
    if (WriteAll(fd, header, sizeof header) && WriteAll(fd, command.data(), command.size()) &&
        ReadAll(fd, answer_header, sizeof answer_header) &&
        std::memcmp(answer_header, kMagic, kMagicSize) == 0) {
      std::uint32_t answer_length = 0;
      std::memcpy(&answer_length, answer_header + kMagicSize, 4);
      if (answer_length <= kLongestAnswer) {
        std::string answer(answer_length, '\0');
        // One result per command: [{"success": true}] when it was done.
        if (ReadAll(fd, answer.data(), answer.size()))
          success = answer.find("\"success\": true") != std::string::npos ||
                    answer.find("\"success\":true") != std::string::npos;
      }
    }
  }
  ::close(fd);
  return success;
}

bool SwayFocusXWindow(const std::string& socket, unsigned long x_window) {
  return RunSwayCommand(socket, "[id=" + std::to_string(x_window) + "] focus");
}

}  // namespace lq::platform
