#pragma once
// The controls of the two-star filtering window, in creation order.
#include <vector>

#include "ui/common/control_table.h"

namespace lq::ui {

std::vector<ControlRow> TwoStarFilterLayout();

}  // namespace lq::ui
