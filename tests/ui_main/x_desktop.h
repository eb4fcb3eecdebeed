#pragma once
// What the window tests on a private X server with a window manager (openbox) read of the
// desktop and do on it, through the X server as a user's tools do: the root window's lists
// (xprop), a window's owner (WM_TRANSIENT_FOR), real clicks (xdotool).
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

namespace lq::ui::test {

// The standard output of a short program, "" when it cannot run.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The windows named by a property, in its order: of the root window, or of window `of`.
inline QList<WId> WindowsOfProperty(const char* property, WId of = 0) {
  const QStringList where = of == 0 ? QStringList{QStringLiteral("-root")}
                                    : QStringList{QStringLiteral("-id"), QString::number(of)};
  const QString text = RunTool(QStringLiteral("xprop"), where + QStringList{QString::fromLatin1(property)});
  QList<WId> ids;
  const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
  for (auto it = hex.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
    ids << static_cast<WId>(it.next().captured(0).toULongLong(nullptr, 16));
  return ids;
}
inline QList<WId> RootWindows(const char* property) { return WindowsOfProperty(property); }

inline bool WindowManagerRunning() { return !RootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(); }

inline WId ActiveWindow() {
  const QList<WId> ids = RootWindows("_NET_ACTIVE_WINDOW");
  return ids.isEmpty() ? 0 : ids.front();
}

// The window that `w` names as its owner (WM_TRANSIENT_FOR); 0 when it names none.
inline WId TransientFor(const QWidget* w) {
  const QList<WId> ids = WindowsOfProperty("WM_TRANSIENT_FOR", w->winId());
  return ids.isEmpty() ? 0 : ids.front();
}

// Where the window stands in the window manager's stacking order, from the bottom; -1 when
// it is not managed.
inline int StackingPlace(const QWidget* w) {
  return static_cast<int>(RootWindows("_NET_CLIENT_LIST_STACKING").indexOf(w->winId()));
}

// A real click of the left button at a point of `w`, through the X server.
inline void ClickThroughServer(const QWidget* w, QPoint at) {
  // The X server counts in device pixels (QT_SCALE_FACTOR scales the program's).
  const QPoint global = (QPointF(w->mapToGlobal(at)) * w->devicePixelRatioF()).toPoint();
  RunTool(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
           QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// A point of `w` that no window in `others` covers; (-1, -1) when there is none.
inline QPoint UncoveredPoint(const QWidget* w, const QList<const QWidget*>& others) {
  for (int y = 10; y < w->height(); y += 20) {
    for (int x = 10; x < w->width(); x += 20) {
      const QPoint global = w->mapToGlobal(QPoint(x, y));
      bool covered = false;
      for (const QWidget* other : others) covered = covered || other->frameGeometry().contains(global);
      if (!covered) return {x, y};
    }
  }
  return {-1, -1};
}

// The tools a test on a private X server needs that the machine lacks ("" when it has them).
inline QString MissingDesktopTool() {
  for (const char* tool : {"openbox", "xprop", "xwininfo", "xdotool"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return QString::fromLatin1(tool);
  return {};
}

}  // namespace lq::ui::test
