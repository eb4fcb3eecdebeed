#include "ui/two_star_filter/open_two_star_filter.h"

#include <QPointer>

#include "ui/two_star_filter/two_star_filter_window.h"

namespace lq::ui {

TwoStarFilterWindow* OpenTwoStarFilterWindow(QWidget* owner) {
  static QPointer<TwoStarFilterWindow> open;
  if (!open || open->IsClosing()) {
    open = new TwoStarFilterWindow(owner);
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (open->isMinimized()) open->showNormal();
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace lq::ui
