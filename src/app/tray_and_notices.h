#pragma once
// What the program tells the desktop besides its windows: a notification (through the
// desktop's notification service, org.freedesktop.Notifications on the session bus) of a new
// draw and of a finished group send, which the user switches off with the menu item
// "桌面通知" (kept in lqycq.ini as [notices] desktop=false); and an icon in the desktop's tray
// where it has one (StatusNotifierItem or the older tray), whose menu offers 显示 and 退出.
#include <QObject>
#include <QString>
#include <memory>

class QSystemTrayIcon;
class QAction;

namespace lq::ui {
class MainWindow;
}

namespace lq::app {

class DesktopNotices : public QObject {
  Q_OBJECT
 public:
  // `settings_file` keeps the switch; `enabled` its value at start.
  DesktopNotices(QString settings_file, bool enabled);
  ~DesktopNotices() override;

  // Any thread: shows a notification, when they are switched on and the desktop has the service.
  void Notify(const QString& summary, const QString& body);
  bool Enabled() const { return enabled_; }

  // The menu item "桌面通知" and the tray icon of `window`; with 关闭时最小化到托盘 chosen and a
  // tray on the desktop, the window's close box hides it into the icon.
  void Install(ui::MainWindow& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetEnabled(bool enabled);
  void SendOnMainThread(const QString& summary, const QString& body);

  QString settings_file_;
  bool enabled_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

// [notices] desktop of `settings_file`: whether notifications are on (the default).
bool DesktopNoticesWanted(const QString& settings_file);

}  // namespace lq::app
