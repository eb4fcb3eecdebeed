/*
 * Keeps the main window's normal rectangle, maximized state and main-tab page in an INI file
 * between runs. RestoreWindowPlace reads the three keys of the window group and applies only
 * values that pass their checks. SaveWindowPlace writes the same keys through SaveIniKeys, writing
 * the rectangle in the @Rect form that QSettings reads back as a QRect.
 */
#include "ui/main_window/window_memory.h"

#include <QSettings>
#include <QTabWidget>

#include "ui/common/program_settings_writer.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

namespace {
// Looked up by object name on each call; null when the window has no such tab widget, and both
// callers handle that.
QTabWidget* MainTab(const MainWindow& window) {
  return window.findChild<QTabWidget*>(QStringLiteral("选择夹_主菜单"));
}
}  // namespace

void RestoreWindowPlace(MainWindow& window, const QString& file) {
  const QSettings kept(file, QSettings::IniFormat);
  const QRect place = kept.value(QStringLiteral("window/place")).toRect();
  // A missing key gives an invalid QRect; sizes under 200 by 150 are ignored too, so a tiny stored
  // rectangle cannot shrink the window.
  if (place.isValid() && place.width() >= 200 && place.height() >= 150) {
    window.resize(place.size());
    window.move(place.topLeft());  // the window is then fitted into the screen as it is
  }
  if (kept.value(QStringLiteral("window/maximized")).toBool())
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  bool read = false;
  const int page = kept.value(QStringLiteral("window/page")).toInt(&read);
  // The page applies only when it parsed as an integer that indexes an existing tab; for example,
  // page 5 with 3 tabs leaves the current tab unchanged.
  if (QTabWidget* tab = MainTab(window); tab != nullptr && read && page >= 0 && page < tab->count())
    tab->setCurrentIndex(page);
}

QString SaveWindowPlace(const MainWindow& window, const QString& file) {
  const bool maximized = window.isMaximized();
  // When maximized, normalGeometry is the rectangle the window returns to, so a restore followed
  // by maximizing recreates both states.
  const QRect normal = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
  const QTabWidget* tab = MainTab(window);
  const std::string place = QStringLiteral("@Rect(%1 %2 %3 %4)")
                                .arg(normal.x())
                                .arg(normal.y())
                                .arg(normal.width())
                                .arg(normal.height())
                                .toStdString();
  return SaveIniKeys(file, {{"window", "place", place},
                            {"window", "maximized", maximized ? "true" : "false"},
                            {"window", "page", std::to_string(tab != nullptr ? tab->currentIndex() : 0)}});
}

}  // namespace lq::ui
