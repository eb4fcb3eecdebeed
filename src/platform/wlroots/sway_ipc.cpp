#include "platform/wlroots/sway_ipc.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lq::platform::wlroots {

namespace {
QJsonDocument Json(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}
}  // namespace

std::optional<SwayTree> AskSwayTree(const std::string& socket) {
  const std::optional<std::string> answer = AskSway(socket, SwayMessage::GetTree);
  return answer ? ParseSwayTree(*answer) : std::nullopt;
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
