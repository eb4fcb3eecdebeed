#pragma once
// The layout of the three-star filtering window as a table of controls: the areas beside the
// tab control, the tab pages and the group boxes, each control in a cell of its group's grid.
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/common/control_map.h"
#include "ui/common/control_table.h"

class QWidget;

namespace lq::ui::three_star_layout {

QStringList PageTitles();
// Every control of the window, in creation order.
const std::vector<ControlRow>& ThreeStarLayout();

// Builds every control of the table on a page the window scrolls when it is smaller than the
// page, and names it; the named controls by name.
ControlMap BuildThreeStarLayout(QWidget* window);

}  // namespace lq::ui::three_star_layout
