#pragma once
// The controls of the two-star filtering window, in creation order.
#include <vector>

#include "ui/two_star_filter/control_layout.h"

namespace lq::ui {

std::vector<ControlRow> TwoStarFilterLayout();

}  // namespace lq::ui
