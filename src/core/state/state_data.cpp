/*
 * Builds the starting values of the shared state and maps each hidden settings edit box's object
 * name to the string it mirrors. One table drives both the name lookup and the fixed name list, so
 * a row added there appears in both. A row with a member pointer names a plain mirror; a row
 * without one names the label of its position group.
 */
#include "core/state/state_data.h"

namespace lq {

namespace {

struct MirrorField {
  std::string_view control_name;
  std::string SettingsMirrors::*text;  // nullptr: a group label
  PositionGroup group;
};

// Rows with a member pointer ignore their group; rows without one read group_labels at that
// group's index.
constexpr MirrorField kMirrorFields[] = {
    {"编辑框_进行中", &SettingsMirrors::in_progress, PositionGroup::Units},
    {"编辑框_中", &SettingsMirrors::hit, PositionGroup::Units},
    {"编辑框_挂", &SettingsMirrors::miss, PositionGroup::Units},
    {"编辑框_左括号", &SettingsMirrors::left_bracket, PositionGroup::Units},
    {"编辑框_右括号", &SettingsMirrors::right_bracket, PositionGroup::Units},
    {"编辑框_公式数", &SettingsMirrors::formula_count, PositionGroup::Units},
    {"编辑框_群发数量", &SettingsMirrors::send_count, PositionGroup::Units},
    {"编辑框_个位参数", nullptr, PositionGroup::Units},
    {"编辑框_十位参数", nullptr, PositionGroup::Tens},
    {"编辑框_百位参数", nullptr, PositionGroup::Hundreds},
    {"编辑框_千位参数", nullptr, PositionGroup::Thousands},
    {"编辑框_万位参数", nullptr, PositionGroup::TenThousands},
    {"编辑框_后二参数", nullptr, PositionGroup::LastTwo},
    {"编辑框_前二参数", nullptr, PositionGroup::FirstTwo},
    {"编辑框_后三参数", nullptr, PositionGroup::LastThree},
    {"编辑框_中三参数", nullptr, PositionGroup::MiddleThree},
    {"编辑框_前三参数", nullptr, PositionGroup::FirstThree},
    {"编辑框_五星参数", nullptr, PositionGroup::FiveStar},
};

// Built at compile time from the table, so ControlNames lists the names in table order.
constexpr std::array<std::string_view, std::size(kMirrorFields)> kMirrorNames = [] {
  std::array<std::string_view, std::size(kMirrorFields)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kMirrorFields[i].control_name;
  return names;
}();

}  // namespace

std::array<std::string, kGroupCount> SettingsMirrors::StartingGroupLabels() {
  std::array<std::string, kGroupCount> labels;
  // Each group Groups() lists gets its name, except FiveStar, which starts empty; a group it does
  // not list keeps an empty label.
  for (const auto& group : Groups())
    labels[static_cast<std::size_t>(group.group)] =
        group.group == PositionGroup::FiveStar ? std::string() : std::string(group.name);
  return labels;
}

std::string* SettingsMirrors::ByControlName(std::string_view control_name) {
  // The first row whose name matches decides; an unknown name falls through to nullptr.
  for (const auto& field : kMirrorFields) {
    if (field.control_name != control_name) continue;
    if (field.text != nullptr) return &(this->*field.text);
    return &group_labels[static_cast<std::size_t>(field.group)];
  }
  return nullptr;
}

const std::string* SettingsMirrors::ByControlName(std::string_view control_name) const {
  // Reuses the non-const lookup, which only takes an address and changes nothing.
  return const_cast<SettingsMirrors*>(this)->ByControlName(control_name);
}

std::span<const std::string_view> SettingsMirrors::ControlNames() { return kMirrorNames; }

std::array<PlanSettings, kPlanKindCount> StateData::StartingPlanSettings() {
  std::array<PlanSettings, kPlanKindCount> plans;
  for (const auto& kind : PlanKinds()) {
    // Records are 1-based, so record 1 lands at index 0; a kind PlanKinds() does not list keeps
    // the PlanSettings defaults.
    auto& plan = plans[static_cast<std::size_t>(kind.record - 1)];
    plan.period_index = kind.start_period_index;
    plan.code_index = kind.start_code_index;
  }
  return plans;
}

}  // namespace lq
