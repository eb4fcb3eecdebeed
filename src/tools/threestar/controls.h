#pragma once
// The controls of the three-star filtering window that a filter run reads or writes, keyed by
// their names. A key is a dense index into one table, so a run reads options cheaply and the
// window builds its mirror of the controls from the same table.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lq::threestar {

enum class ControlKind : std::uint8_t {
  DigitLabel,  // chosen while grey
  CheckBox,    // ticked or not
  EditBox,     // text typed by the user
  WorkingBox,  // hidden box that a run fills and reads
};

using ControlKey = int;

struct ControlInfo {
  std::string name;
  ControlKind kind;
};

// Every control of the table, in key order.
const std::vector<ControlInfo>& ThreeStarControls();
// The key of a control name; -1 when the table has no such control.
ControlKey FindThreeStarControl(std::string_view name);
// The key of a control name that must exist (a wrong name is a programming error: aborts).
ControlKey ThreeStarControl(std::string_view name);

}  // namespace lq::threestar
