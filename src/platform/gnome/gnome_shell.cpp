#include "platform/gnome/gnome_shell.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace lq::platform::gnome {

namespace {
constexpr int kAnswerWaitMs = 3000;
const QString kShell = QStringLiteral("org.gnome.Shell");
const QString kPath = QStringLiteral("/io/github/lqplan/ChatDesktop");
const QString kInterface = QStringLiteral("io.github.lqplan.ChatDesktop");

// The extension's answer to `method`; nullopt when it gave none.
std::optional<QList<QVariant>> Call(const QString& method, const QList<QVariant>& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kShell, kPath, kInterface, method);
  call.setArguments(arguments);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kAnswerWaitMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments();
}

// Mutter's ids are 64-bit numbers, given as text (JSON's numbers hold 53 bits).
std::uint64_t IdOf(const QJsonValue& value) { return value.toString().toULongLong(); }
}  // namespace

std::optional<ShellWindows> ParseShellWindows(std::string_view json) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  if (!root.value(QLatin1String("windows")).isArray()) return std::nullopt;
  ShellWindows answer;
  answer.focus = IdOf(root.value(QLatin1String("focus")));
  for (const QJsonValue item : root.value(QLatin1String("windows")).toArray()) {
    const QJsonObject w = item.toObject();
    ShellWindow window{.id = IdOf(w.value(QLatin1String("id"))),
                       .title = w.value(QLatin1String("title")).toString().toStdString(),
                       .app = w.value(QLatin1String("app")).toString().toStdString(),
                       .normal = w.value(QLatin1String("normal")).toBool(true)};
    if (window.id == 0) continue;
    // X ids are 29 bits wide: anything else is no X window's.
    const qint64 x = w.value(QLatin1String("x")).toInteger();
    window.x_id = x > 0 && x < (qint64{1} << 29) ? static_cast<std::uint32_t>(x) : 0;
    answer.windows.push_back(std::move(window));
  }
  return answer;
}

std::string ChordName(KeyChord chord) {
  switch (chord) {
    case KeyChord::CtrlV:
      return "ctrl-v";
    case KeyChord::Return:
      return "return";
    case KeyChord::CtrlReturn:
      return "ctrl-return";
  }
  return "";
}

KeyResult ChordResult(std::string_view answer) {
  if (answer == "pressed") return KeyResult::Pressed;
  if (answer == "modifiers-held") return KeyResult::ModifiersHeld;
  if (answer == "user-active") return KeyResult::UserActive;
  if (answer == "keyboard-grabbed") return KeyResult::KeyboardGrabbed;
  if (answer == "no-key") return KeyResult::NoKey;
  return KeyResult::NotFocused;
}

bool ShellRunning() {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return bus != nullptr && bus->isServiceRegistered(kShell).value();
}

std::optional<bool> OverviewShows() {
  QDBusMessage get = QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get.setArguments({kShell, QStringLiteral("OverviewActive")});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kAnswerWaitMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
  if (value.typeId() != QMetaType::Bool) return std::nullopt;
  return value.toBool();
}

bool ShellExtension::Answers() { return Call(QStringLiteral("Focus")).has_value(); }

std::optional<ShellWindows> ShellExtension::Windows() {
  const std::optional<QList<QVariant>> answer = Call(QStringLiteral("ListWindows"));
  if (!answer) return std::nullopt;
  return ParseShellWindows(answer->front().toString().toStdString());
}

bool ShellExtension::Activate(std::uint64_t id) {
  const std::optional<QList<QVariant>> answer =
      Call(QStringLiteral("Activate"), {QVariant::fromValue<qulonglong>(id)});
  return answer && answer->front().toBool();
}

std::optional<std::chrono::milliseconds> ShellExtension::UserIdle() {
  const std::optional<QList<QVariant>> answer = Call(QStringLiteral("UserIdle"));
  if (!answer) return std::nullopt;
  return std::chrono::milliseconds(answer->front().toULongLong());
}

KeyResult ShellExtension::PressChord(std::uint64_t id, KeyChord chord, std::chrono::milliseconds quiet) {
  const std::optional<QList<QVariant>> answer = Call(
      QStringLiteral("PressChord"),
      {QVariant::fromValue<qulonglong>(id), QString::fromStdString(ChordName(chord)),
       QVariant::fromValue<qulonglong>(static_cast<qulonglong>(std::max<std::int64_t>(0, quiet.count())))});
  if (!answer) return KeyResult::NotFocused;
  return ChordResult(answer->front().toString().toStdString());
}

}  // namespace lq::platform::gnome
