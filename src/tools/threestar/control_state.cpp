/*
 * Sizes both per-key stores to the control table: all flags off, all texts empty.
 */
#include "tools/threestar/control_state.h"

namespace lq::threestar {

ThreeStarControlState::ThreeStarControlState()
    : flags_(ThreeStarControls().size(), 0), texts_(ThreeStarControls().size()) {}

}  // namespace lq::threestar
