#include "ui/common/window_slot.h"
#include "ui/two_star_filter/open_two_star_filter.h"

#include <QPointer>

#include "ui/two_star_filter/two_star_filter_window.h"

namespace lq::ui {

TwoStarFilterWindow* OpenTwoStarFilterWindow(QWidget* owner) {
  static QPointer<TwoStarFilterWindow> open;
  if (open && open->IsClosing()) open = nullptr;  // a window still ending its run gives way
  return ShowOrRaise(open, [owner] { return new TwoStarFilterWindow(owner); });
}

}  // namespace lq::ui
