#include "platform/wlroots/sway_tree.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace lq::platform::wlroots {

namespace {

// A view is a container with a surface: a native one has an app_id (possibly null when the
// client never set one, then its shell says so), an Xwayland one an X window.
bool IsView(const QJsonObject& node) {
  const QString type = node.value(QLatin1String("type")).toString();
  if (type != QLatin1String("con") && type != QLatin1String("floating_con")) return false;
  return node.contains(QLatin1String("app_id")) || node.value(QLatin1String("window")).isDouble() ||
         node.contains(QLatin1String("shell"));
}

void Walk(const QJsonObject& node, SwayTree& tree, int depth) {
  // sway nests a few levels (root, output, workspace, splits); a tree far deeper is no answer of its.
  constexpr int kDeepest = 64;
  if (depth > kDeepest) return;
  const bool focused = node.value(QLatin1String("focused")).toBool();
  if (IsView(node)) {
    SwayWindow window;
    window.con_id = node.value(QLatin1String("id")).toInteger();
    window.title = node.value(QLatin1String("name")).toString().toStdString();
    window.app_id = node.value(QLatin1String("app_id")).toString().toStdString();
    const QJsonValue x = node.value(QLatin1String("window"));
    const QString shell = node.value(QLatin1String("shell")).toString();
    if (x.isDouble() && x.toInteger() > 0 && shell != QLatin1String("xdg_shell"))
      window.x_id = static_cast<std::uint32_t>(x.toInteger());
    window.pid = node.value(QLatin1String("pid")).toInteger();
    window.focused = focused;
    window.urgent = node.value(QLatin1String("urgent")).toBool();
    if (focused) tree.focused = window.con_id;
    tree.windows.push_back(std::move(window));
  }
  for (const char* children : {"nodes", "floating_nodes"})
    for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
      if (child.isObject()) Walk(child.toObject(), tree, depth + 1);
}

}  // namespace

std::optional<SwayTree> ParseSwayTree(std::string_view json) {
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  if (!root.value(QLatin1String("nodes")).isArray()) return std::nullopt;
  SwayTree tree;
  Walk(root, tree, 0);
  return tree;
}

}  // namespace lq::platform::wlroots
