#include "ui/common/main_thread.h"

#include <QCoreApplication>
#include <QPointer>

namespace lq::ui {

std::function<void(std::function<void()>)> MainThreadPoster() {
  QPointer<QCoreApplication> app = QCoreApplication::instance();
  return [app](std::function<void()> call) {
    if (app.isNull()) return;
    QMetaObject::invokeMethod(app.data(), std::move(call), Qt::QueuedConnection);
  };
}

}  // namespace lq::ui
