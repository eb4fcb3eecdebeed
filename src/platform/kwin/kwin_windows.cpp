#include "platform/kwin/kwin_windows.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cctype>

namespace lq::platform::kwin {

// KWin 5 and 6 name the list and the window in front differently (lqWindows and lqFront of the
// prelude every script gets); an Xwayland window has a number for windowId, a native one none
// (KWin 5) or 0.
const char kListWindowsScript[] =
    "var all = lqWindows(), front = lqFront(), out = [];\n"
    "for (var i = 0; i < all.length; ++i) {\n"
    "  var w = all[i];\n"
    "  out.push({id: String(w.internalId), x: typeof w.windowId === \"number\" ? w.windowId : 0,\n"
    "            title: w.caption ? String(w.caption) : \"\",\n"
    "            app: w.desktopFileName ? String(w.desktopFileName) : (w.resourceClass ? "
    "String(w.resourceClass) : \"\"),\n"
    "            normal: !!w.normalWindow, pid: typeof w.pid === \"number\" ? w.pid : 0});\n"
    "}\n"
    "lqAnswer(JSON.stringify({active: front ? String(front.internalId) : \"\", windows: out}));\n";

std::optional<KwinWindows> ParseKwinWindows(std::string_view json) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  const QJsonValue list = root.value(QLatin1String("windows"));
  if (!list.isArray()) return std::nullopt;
  KwinWindows answer;
  answer.active = root.value(QLatin1String("active")).toString().toStdString();
  for (const QJsonValue item : list.toArray()) {
    if (!item.isObject()) continue;
    const QJsonObject w = item.toObject();
    KwinWindow window;
    window.id = w.value(QLatin1String("id")).toString().toStdString();
    if (window.id.empty()) continue;
    const qint64 x = w.value(QLatin1String("x")).toInteger();
    // X ids are 29 bits wide: anything else is no X window's.
    window.x_id = x > 0 && x < (qint64{1} << 29) ? static_cast<std::uint32_t>(x) : 0;
    window.title = w.value(QLatin1String("title")).toString().toStdString();
    window.app_id = w.value(QLatin1String("app")).toString().toStdString();
    window.normal = w.value(QLatin1String("normal")).toBool(true);
    window.pid = w.value(QLatin1String("pid")).toInteger();
    answer.windows.push_back(std::move(window));
  }
  return answer;
}

std::string ActivateScript(const std::string& id) {
  // KWin's ids are UUIDs in braces: nothing in them needs escaping; anything else is no id.
  std::string quoted;
  for (char c : id)
    if (std::isxdigit(static_cast<unsigned char>(c)) || c == '-' || c == '{' || c == '}') quoted += c;
  return "var want = \"" + quoted +
         "\", done = false;\n"
         "var all = lqWindows();\n"
         "for (var i = 0; i < all.length; ++i)\n"
         "  if (String(all[i].internalId) === want) { lqSetFront(all[i]); done = true; }\n"
         "lqAnswer(done ? \"given\" : \"gone\");\n";
}

}  // namespace lq::platform::kwin
