/*
 * Makes the start window, shows it and queues its start-up, or reports failure.
 */
#include "ui/main_window/start_window.h"

#include "ui/common/message_box.h"
#include "ui/common/window_slot.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

MainWindow* LoadStartWindow(const std::function<MainWindow*()>& make) {
  MainWindow* window = nullptr;
  try {
    // An empty `make`, a null result or any exception all lead to the failure box.
    window = make ? make() : nullptr;
  } catch (...) {
    window = nullptr;
  }
  if (window == nullptr) {
    ShowMessageBox(nullptr, QStringLiteral("载入启动窗口失败"), QStringLiteral("信息："),
                   MessageIcon::Critical);
    return nullptr;
  }
  FitOnScreen(window);
  window->show();
  // Queued, the start-up runs from the event loop after the window is shown.
  QMetaObject::invokeMethod(window, &MainWindow::OnMainWindowCreated, Qt::QueuedConnection);
  return window;
}

}  // namespace lq::ui
