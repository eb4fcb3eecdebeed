#pragma once
// Opening "二星缩水" from the main window's toolbar.
class QWidget;

namespace lq::ui {

class TwoStarFilterWindow;

// Opens TwoStarFilterWindow, not modal and owned by `owner`, or brings the open one to the
// front (restored when minimised) without creating it again.
TwoStarFilterWindow* OpenTwoStarFilterWindow(QWidget* owner);

}  // namespace lq::ui
