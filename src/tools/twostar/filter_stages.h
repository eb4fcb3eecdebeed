#pragma once
// The stages of the two-star run as a table: which controls each stage reads and which
// numbers a ticked control kills.
#include <string>
#include <vector>

namespace lq::twostar {

// How a stage walks the working list.
enum class StageWalk {
  ItemsByRule,   // the list's items taken once; each ticked control kills the items its rule names
  TableNumbers,  // each ticked control kills the numbers of its fixed table
  JunkSingles,   // the items of the junk-singles box are killed
  JunkCompound,  // a tens box and a units box; messages run after each number
};

// What decides whether a control kills a number.
enum class KillRule {
  DigitSets,  // the first character in `tens`, the second in `units`
  SumTail,    // the last digit of the digit sum equals `tail`
};

// Where a control's choice is read: a check box's tick or a digit button's disabled state.
enum class ChoiceSource { CheckBox, DisabledButton };

struct KillControl {
  std::string control;
  ChoiceSource source = ChoiceSource::CheckBox;
  KillRule rule = KillRule::DigitSets;
  std::string tens;                  // DigitSets: digits of the first character
  std::string units;                 // DigitSets: digits of the second character
  int tail = 0;                      // SumTail
  std::vector<std::string> numbers;  // TableNumbers: the numbers killed, ascending
};

struct FilterStage {
  int number = 0;
  std::string routine;
  StageWalk walk = StageWalk::ItemsByRule;
  std::vector<KillControl> controls;  // in the order they are tested
  std::string tens_box;               // JunkCompound
  std::string units_box;              // JunkCompound
};

// The kill stages in run order, numbered 2 to 14 between the 杀码 and 胆码 filters.
const std::vector<FilterStage>& TwoStarKillStages();

}  // namespace lq::twostar
