#include "platform/wlroots/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

#include "platform/wayland_session.h"

namespace lq::platform::wlroots {

namespace {
constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
// A tree of many windows runs to a few hundred kilobytes; far more is no answer of sway's.
constexpr std::uint32_t kLongestAnswer = 64u * 1024u * 1024u;

QJsonDocument Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}
}  // namespace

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

bool RunSway(const std::string& socket, const std::string& command) {
  const std::optional<std::string> answer = AskSway(socket, SwayMessage::RunCommand, command);
  if (!answer) return false;
  // One result per command: [{"success": true}, ...].
  const QJsonDocument results = Json(*answer);
  if (!results.isArray() || results.array().isEmpty()) return false;
  for (const QJsonValue result : results.array())
    if (!result.toObject().value(QLatin1String("success")).toBool()) return false;
  return true;
}

std::optional<int> SwayKeyboards(const std::string& socket) {
  const std::optional<std::string> answer = AskSway(socket, SwayMessage::GetInputs);
  if (!answer) return std::nullopt;
  const QJsonDocument inputs = Json(*answer);
  if (!inputs.isArray()) return std::nullopt;
  int keyboards = 0;
  for (const QJsonValue input : inputs.array())
    if (input.toObject().value(QLatin1String("type")).toString() == QLatin1String("keyboard")) ++keyboards;
  return keyboards;
}

}  // namespace lq::platform::wlroots
