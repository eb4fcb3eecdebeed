#include "app/tray_and_notices.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include "app/bring_to_front.h"
#include "ui/common/close_to_tray.h"
#include "ui/common/program_settings_writer.h"
#include "ui/main_window/main_window.h"

namespace lq::app {

namespace {
constexpr char kAppName[] = "重庆时时彩计划";
constexpr char kIconName[] = "io.github.lqplan.lqplan";
}  // namespace

bool DesktopNoticesWanted(const QString& settings_file) {
  const QSettings ini(settings_file, QSettings::IniFormat);
  return ini.value(QStringLiteral("notices/desktop"), true).toBool();
}

DesktopNotices::DesktopNotices(QString settings_file, bool enabled)
    : settings_file_(std::move(settings_file)), enabled_(enabled) {}

DesktopNotices::~DesktopNotices() = default;

void DesktopNotices::Notify(const QString& summary, const QString& body) {
  QMetaObject::invokeMethod(
      this, [this, summary, body] { SendOnMainThread(summary, body); }, Qt::QueuedConnection);
}

void DesktopNotices::SendOnMainThread(const QString& summary, const QString& body) {
  if (!enabled_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;  // no session bus: the status bar and the voice still tell
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kIconName));
  call << QString::fromUtf8(kAppName) << 0u << QString::fromLatin1(kIconName) << summary << body
       << QStringList() << hints << -1;
  bus.asyncCall(call);  // the answer (the notification's id) is not needed
}

void DesktopNotices::SetEnabled(bool enabled) {
  enabled_ = enabled;
  ui::SaveIniKeys(settings_file_, {{"notices", "desktop", enabled ? "true" : "false"}});
}

void DesktopNotices::Install(ui::MainWindow& window) {
  // The switch, beside the other commands of 号码管理.
  if (QMenu* numbers =
          window.menuBar()->actions().value(0) ? window.menuBar()->actions().value(0)->menu() : nullptr) {
    QAction* before = numbers->actions().isEmpty() ? nullptr : numbers->actions().last();
    auto* toggle = new QAction(QStringLiteral("桌面通知"), numbers);
    toggle->setObjectName(QStringLiteral("菜单_桌面通知"));
    toggle->setCheckable(true);
    toggle->setChecked(enabled_);
    toggle->setToolTip(QStringLiteral("有新开奖号码和群发结束时发出桌面通知"));
    numbers->insertAction(before, toggle);
    connect(toggle, &QAction::toggled, this, [this](bool on) { SetEnabled(on); });
  }
  // The tray icon, made whether or not the desktop has a tray yet: the toolkit watches the
  // tray's selection (_NET_SYSTEM_TRAY_S0) and docks the icon when a panel started later takes it.
  tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  tray_->setObjectName(QStringLiteral("托盘图标"));
  tray_->setToolTip(QString::fromUtf8(kAppName));
  auto* menu = new QMenu(&window);
  menu->setObjectName(QStringLiteral("托盘菜单"));
  QPointer<ui::MainWindow> main = &window;
  connect(menu->addAction(QStringLiteral("显示")), &QAction::triggered, &window,
          [main] { app::BringToFront(main.data()); });
  connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, &window, [main] {
    if (main) main->close();  // with the closing question
  });
  tray_->setContextMenu(menu);
  connect(tray_.get(), &QSystemTrayIcon::activated, &window, [main](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) app::BringToFront(main.data());
  });
  tray_->show();
  window.installEventFilter(this);
}

// Only the close box's close (a spontaneous one) goes to the tray: 退出软件, 退出系统 and
// Ctrl+Q still end the program, and without a tray the close box asks as ever.
bool DesktopNotices::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && event->spontaneous() && tray_ && tray_->isVisible() &&
      QSystemTrayIcon::isSystemTrayAvailable() && ui::CloseToTrayWanted(settings_file_)) {
    if (auto* window = qobject_cast<QWidget*>(watched)) window->hide();
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lq::app
