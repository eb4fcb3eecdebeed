#pragma once
// The seventeen stages of a three-star filter run as a table of passes. Each pass names the
// controls it reads, the value of a number it tests and where the window may take its events.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/threestar/controls.h"
#include "tools/threestar/tables.h"

namespace lq::threestar {

// Keeps the numbers whose count of chosen banker digits is a ticked 出N个.
struct BankerPass {
  std::vector<ControlKey> labels;  // digits 0..9
  ControlKey digit_box;            // hidden box of the chosen digits
  std::vector<ControlKey> counts;  // 出0个 .. 出3个
  bool from_base;                  // reads the base list, else the first banker pass's list
};

// Gathers the chosen selectors into a hidden box, then kills every number whose value's digit
// is in that box (read again for each number).
struct GatherKillPass {
  std::vector<ControlKey> selectors;  // digits 0..9
  bool selectors_are_labels;
  ControlKey digit_box;
  NumberValue value;
  bool message_points;
};

// Kills every number whose value's digit occurs in the box's text (read for each number).
struct TextKillPass {
  ControlKey box;
  NumberValue value;
};

// A ticked box kills every number of a constant list.
struct ListKillPass {
  ControlKey box;
  const std::string* list;
  bool message_points;
};

// A ticked box kills the numbers whose value equals the box's code.
struct ValueKillPass {
  NumberValue value;
  std::vector<std::pair<ControlKey, int>> boxes;
  bool walk_once;  // one number array for all boxes, else a fresh one per ticked box
  bool message_points;
};

// Fifty-five boxes read for every number; a ticked pair held by the number kills it.
struct UnorderedPairPass {
  std::vector<ControlKey> boxes;
};

// Kills the numbers of the junk list.
struct JunkListPass {
  ControlKey box;
};

// With all three boxes filled, kills the numbers whose 百, 十 and 个 digits are in them.
struct JunkDigitsPass {
  ControlKey hundreds, tens, units;
};

// The first ten pairs of a pair box kill the numbers with that pair at two positions.
struct PositionPairPass {
  ControlKey box;
  NumberValue first, second;
};

// Keeps the numbers whose count of pair-sum tails in the ticked set is a ticked 必出N个.
struct KeepByTailsPass {
  std::vector<ControlKey> tails;   // 0..9
  std::vector<ControlKey> counts;  // 必出0个 .. 必出2个
  NumberValue tail_a, tail_b;
};

using FilterPass =
    std::variant<BankerPass, GatherKillPass, TextKillPass, ListKillPass, ValueKillPass, UnorderedPairPass,
                 JunkListPass, JunkDigitsPass, PositionPairPass, KeepByTailsPass>;

struct FilterStage {
  int number;  // 1..17
  std::vector<FilterPass> passes;
  std::optional<int> progress;  // bar position set as the stage's last act
};

// The stages in run order.
const std::vector<FilterStage>& ThreeStarFilterStages();

// The ordered pairs a pair box stands for: characters 1-2, 4-5 .. 28-29 of its text; a pair
// with a character that is missing or not a digit is none.
std::vector<std::pair<int, int>> PairsOfPairBox(const std::string& text);

}  // namespace lq::threestar
