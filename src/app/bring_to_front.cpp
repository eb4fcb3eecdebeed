#include "app/bring_to_front.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "platform/x11_activation.h"

namespace lq::app {

void BringToFront(QWidget* window) {
  if (window == nullptr) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    platform::AskManagerToActivate(x11->display(), static_cast<unsigned long>(window->winId()));
}

void BringMainWindowToFront() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("MainWindow")) BringToFront(window);
}

}  // namespace lq::app
