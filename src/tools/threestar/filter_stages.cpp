/*
 * Builds the table of seventeen stages that a three-star filter run walks, once, on first use.
 * Each stage holds passes taken from the header's variant and an optional progress position. Small
 * helpers turn control names into keys and package the shapes that repeat: banker passes,
 * per-position digit rows, pattern boxes and tail-count keeps. Stage 1 and stages 14 to 17 set no
 * progress; stages 2 to 13 step the bar from 10 to 120 in tens. PairsOfPairBox decodes the text of
 * a pair box for the position-pair passes.
 */
#include "tools/threestar/filter_stages.h"

namespace lq::threestar {

namespace {

ControlKey Key(const std::string& name) { return ThreeStarControl(name); }

// Both ends are inclusive, so Keys("胆码", 20, 29) yields the ten keys 胆码20 to 胆码29.
std::vector<ControlKey> Keys(const std::string& prefix, int first, int last) {
  std::vector<ControlKey> keys;
  for (int i = first; i <= last; ++i) keys.push_back(Key(prefix + std::to_string(i)));
  return keys;
}

// Ten digit labels start at label_base, and four count boxes start at first_count. Stage 1 uses
// boxes 56 to 59 and stage 2 uses 61 to 64, in the 出0个 to 出3个 order the header gives.
BankerPass Banker(int label_base, const char* digit_box, int first_count, bool from_base) {
  return {Keys("胆码", label_base, label_base + 9), Key(digit_box),
          Keys("选择框", first_count, first_count + 3), from_base};
}

// Builds the ten labels 后三<row>标签0 to 9, gathered into one box with message points on.
GatherKillPass PositionRow(const char* row, const char* box, NumberValue value) {
  return {Keys(std::string("后三") + row + "标签", 0, 9), true, Key(box), value, true};
}

// Each pair of box number and pattern text becomes a 选择框 key, paired with whatever the given code
// function returns for that pattern. Every box shares one number array and allows message points.
ValueKillPass Patterns(NumberValue value, const std::vector<std::pair<int, const char*>>& boxes,
                       int (*code)(const std::string&)) {
  ValueKillPass pass{value, {}, true, true};
  for (const auto& [box, pattern] : boxes) {
    pass.boxes.emplace_back(Key("选择框" + std::to_string(box)), code(pattern));
  }
  return pass;
}

// Builds ten tail boxes, <prefix>0 to <prefix>9, then three count boxes, <prefix>出0个 to
// <prefix>出2个. For example, group 百十与百个 ends with 选择框_百十与百个合数出2个.
KeepByTailsPass KeepTails(const char* group, NumberValue a, NumberValue b) {
  const std::string prefix = std::string("选择框_") + group + "合数";
  KeepByTailsPass pass{Keys(prefix, 0, 9), {}, a, b};
  for (int c = 0; c < 3; ++c) pass.counts.push_back(Key(prefix + "出" + std::to_string(c) + "个"));
  return pass;
}

std::vector<FilterStage> MakeStages() {
  using V = NumberValue;
  const ThreeStarNumberLists& lists = ThreeStarConstantLists();
  std::vector<FilterStage> stages;

  // Stage 1 reads the base list and stage 2 reads the list left by stage 1, so their order
  // matters.
  stages.push_back({1, {Banker(0, "编辑框过滤1", 56, true)}, std::nullopt});
  stages.push_back({2, {Banker(20, "编辑框过滤2", 61, false)}, 10});

  FilterStage stage3{3, {}, 20};
  stage3.passes.push_back(PositionRow("百", "编辑框2", V::Hundreds));
  stage3.passes.push_back(PositionRow("十", "编辑框3", V::Tens));
  stage3.passes.push_back(PositionRow("个", "编辑框4", V::Units));
  // clang-format off
  const std::pair<int, V> value_boxes[] = {
      {9, V::DiffHundredsTens},     {8, V::DiffHundredsUnits},    {7, V::DiffTensUnits},
      {12, V::SumTailHundredsTens}, {11, V::SumTailHundredsUnits}, {10, V::SumTailTensUnits},
      {14, V::PairSumTotalTail},    {13, V::PairDiffTotalTail},   {15, V::PositionProductTail}};
  // clang-format on
  for (const auto& [box, value] : value_boxes) {
    stage3.passes.push_back(TextKillPass{Key("编辑框" + std::to_string(box)), value});
  }
  stages.push_back(std::move(stage3));

  FilterStage stage4{4, {}, 30};
  // Here the selectors 三星合尾0 to 9 are check boxes, not labels, and this gather allows no message
  // points. Each of boxes 93 to 102 is then paired with spans[k].
  stage4.passes.push_back(GatherKillPass{Keys("三星合尾", 0, 9), false, Key("三星合尾"), V::SumTail, false});
  for (int k = 0; k < 10; ++k) {
    stage4.passes.push_back(ListKillPass{Key("选择框" + std::to_string(93 + k)),
                                         &lists.spans[static_cast<std::size_t>(k)], false});
  }
  stages.push_back(std::move(stage4));

  FilterStage stage5{5, {}, 40};
  // Box 65 kills digit sum 27 and boxes 66 to 92 kill sums 0 to 26. Each box is its own pass, 28
  // in all.
  stage5.passes.push_back(ValueKillPass{V::DigitSum, {{Key("选择框65"), 27}}, false, false});
  for (int sum = 0; sum <= 26; ++sum) {
    stage5.passes.push_back(
        ValueKillPass{V::DigitSum, {{Key("选择框" + std::to_string(66 + sum)), sum}}, false, false});
  }
  stages.push_back(std::move(stage5));

  // clang-format off
  const std::pair<int, const std::string*> families[] = {
      {119, &lists.roads[0]}, {120, &lists.roads[1]},  {121, &lists.roads[2]},
      {122, &lists.straights}, {124, &lists.group_three}, {125, &lists.group_six}};
  // clang-format on
  FilterStage stage6{6, {}, 50};
  for (const auto& [box, list] : families) {
    // These list passes allow message points, unlike the span lists of stage 4.
    stage6.passes.push_back(ListKillPass{Key("选择框" + std::to_string(box)), list, true});
  }
  stages.push_back(std::move(stage6));

  // The fifty-five unordered-pair boxes are 选择框1 to 选择框55.
  stages.push_back({7, {UnorderedPairPass{Keys("选择框", 1, 55)}}, 60});
  stages.push_back({8,
                    {JunkListPass{Key("编辑框_垃圾大底")},
                     JunkDigitsPass{Key("编辑框16"), Key("编辑框17"), Key("编辑框18")}},
                    70});
  // clang-format off
  stages.push_back({9,
                    {Patterns(V::BigSmallPattern,
                              {{103, "大大大"}, {104, "大大小"}, {105, "大小大"}, {106, "大小小"},
                               {107, "小小小"}, {108, "小小大"}, {109, "小大小"}, {110, "小大大"}},
                              BigSmallCode)},
                    80});
  // The boxes are listed in pattern order, not box order, so 111 to 114 come last.
  stages.push_back({10,
                    {Patterns(V::OddEvenPattern,
                              {{115, "单单单"}, {116, "单单双"}, {117, "单双单"}, {118, "单双双"},
                               {111, "双双双"}, {112, "双双单"}, {113, "双单双"}, {114, "双单单"}},
                              OddEvenCode)},
                    90});
  // clang-format on
  stages.push_back({11, {PositionPairPass{Key("编辑框21"), V::Hundreds, V::Tens}}, 100});
  // Stages 11 to 13 read pair boxes 21, 22 and 23 against the 百十, 百个 and 十个 positions.
  stages.push_back({12, {PositionPairPass{Key("编辑框22"), V::Hundreds, V::Units}}, 110});
  stages.push_back({13, {PositionPairPass{Key("编辑框23"), V::Tens, V::Units}}, 120});
  // Stages 14 to 16 each test a different two of the three pair-sum tails and set no progress.
  stages.push_back(
      {14, {KeepTails("百十与百个", V::SumTailHundredsTens, V::SumTailHundredsUnits)}, std::nullopt});
  stages.push_back(
      {15, {KeepTails("百十与十个", V::SumTailHundredsTens, V::SumTailTensUnits)}, std::nullopt});
  stages.push_back(
      {16, {KeepTails("百个与十个", V::SumTailHundredsUnits, V::SumTailTensUnits)}, std::nullopt});

  ValueKillPass roads{V::RoadPattern, {}, true, false};
  for (int code = 0; code < 27; ++code) {
    // The code is written in base 3 as three digits, taking code/9, then code/3%3, then code%3.
    // Code 14 gives "112" and code 26 gives "222".
    const std::string pattern =
        std::to_string(code / 9) + std::to_string(code / 3 % 3) + std::to_string(code % 3);
    roads.boxes.emplace_back(Key("选择框_三星路" + pattern), code);
  }
  stages.push_back({17, {roads}, std::nullopt});
  return stages;
}

}  // namespace

const std::vector<FilterStage>& ThreeStarFilterStages() {
  // A function-local static is initialised once and thread-safely, so every call returns the same
  // table.
  static const std::vector<FilterStage> stages = MakeStages();
  return stages;
}

std::vector<std::pair<int, int>> PairsOfPairBox(const std::string& text) {
  std::vector<std::pair<int, int>> pairs;
  auto digit_at = [&text](std::size_t i) {
    // An index past the end also yields -1, so a short text simply produces fewer pairs.
    return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
  };
  // The pair digits sit at 3k and 3k+1, and the character at 3k+2 is never checked. For
  // "12,34,5x", k=0 and k=1 give (1,2) and (3,4); k=2 is dropped because 'x' is not a digit.
  for (std::size_t k = 0; k < 10; ++k) {
    const int first = digit_at(3 * k);
    const int second = digit_at(3 * k + 1);
    if (first >= 0 && second >= 0) pairs.emplace_back(first, second);
  }
  return pairs;
}

}  // namespace lq::threestar
