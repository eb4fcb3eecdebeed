/*
 * Builds, once, the table of kill stages 2 to 14 that the two-star run walks in vector order. Each
 * FilterStage carries its walk kind and its controls. The helper builders make digit-set controls
 * (a set of tens digits and a set of units digits), table controls (a fixed list of numbers), and
 * whole stages of tens-class/units-class pairs. TwoStarKillStages hands every caller the same
 * static vector.
 */
#include "tools/twostar/filter_stages.h"

#include <cstdio>

#include "tools/twostar/tables.h"

namespace lq::twostar {

namespace {

// A one-character digit string for d in 0..9.
std::string Digit(int d) { return std::string(1, static_cast<char>('0' + d)); }

KillControl DigitSetsBox(std::string control, std::string tens, std::string units,
                         ChoiceSource source = ChoiceSource::CheckBox) {
  KillControl c;
  c.control = std::move(control);
  c.source = source;
  c.rule = KillRule::DigitSets;
  c.tens = std::move(tens);
  c.units = std::move(units);
  return c;
}

// The rule fields keep their defaults, because TableNumbers stages read only `numbers`.
KillControl TableBox(std::string control, std::vector<std::string> numbers) {
  KillControl c;
  c.control = std::move(control);
  c.numbers = std::move(numbers);
  return c;
}

// One control per (tens class, units class) pair, in the given order, named 选择框_ followed by the
// two class words; the digit strings of the classes become the tens and units sets.
FilterStage ClassPairStage(int number, const char* routine,
                           const std::vector<std::pair<const DigitClass*, const DigitClass*>>& order) {
  FilterStage s{number, routine, StageWalk::ItemsByRule, {}, {}, {}};
  for (const auto& [tens, units] : order)
    s.controls.push_back(
        DigitSetsBox(std::string("选择框_") + tens->word + units->word, tens->digits, units->digits));
  return s;
}

std::vector<FilterStage> BuildStages() {
  std::vector<FilterStage> stages;

  // Nine controls 选择框_路xy for x, y in 0..2, with the tens digits taken from route group x and the
  // units digits from route group y.
  FilterStage routes{2, "TwoStarKillRoutePairs", StageWalk::ItemsByRule, {}, {}, {}};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      routes.controls.push_back(
          DigitSetsBox("选择框_路" + Digit(x) + Digit(y), kRouteGroups[x], kRouteGroups[y]));
  stages.push_back(routes);

  // This stage has no controls; it kills the items of the junk-singles box.
  stages.push_back({3, "TwoStarKillJunkSingles", StageWalk::JunkSingles, {}, {}, {}});

  FilterStage types{4, "TwoStarKillNumberTypes", StageWalk::TableNumbers, {}, {}, {}};
  for (const auto& table : TwoStarTypeTables())
    types.controls.push_back(TableBox(table.control, table.numbers));
  stages.push_back(types);

  stages.push_back(ClassPairStage(5, "TwoStarKillBigSmall",
                                  {{&kBig, &kBig}, {&kBig, &kSmall}, {&kSmall, &kBig}, {&kSmall, &kSmall}}));
  stages.push_back(ClassPairStage(6, "TwoStarKillOddEven",
                                  {{&kOdd, &kOdd}, {&kOdd, &kEven}, {&kEven, &kOdd}, {&kEven, &kEven}}));
  // The fourth control here is composite-prime, after composite-composite, which is the order in
  // which they are tested.
  stages.push_back(ClassPairStage(
      7, "TwoStarKillPrimeComposite",
      {{&kPrime, &kPrime}, {&kPrime, &kComposite}, {&kComposite, &kComposite}, {&kComposite, &kPrime}}));

  FilterStage spans{8, "TwoStarKillSpans", StageWalk::TableNumbers, {}, {}, {}};
  for (int k = 0; k < 10; ++k)
    spans.controls.push_back(TableBox("选择框_杀跨度" + Digit(k), TwoStarSpanTable(k)));
  stages.push_back(spans);

  FilterStage sums{9, "TwoStarKillDigitSums", StageWalk::TableNumbers, {}, {}, {}};
  // Sums 0..18 get two-digit names such as 选择框_和值07, which fit in the 8-byte buffer with their
  // terminator.
  for (int s = 0; s < 19; ++s) {
    char name[8];
    std::snprintf(name, sizeof name, "%02d", s);
    sums.controls.push_back(TableBox(std::string("选择框_和值") + name, TwoStarDigitSumTable(s)));
  }
  stages.push_back(sums);

  // Ten controls, each killing the items whose digit sum ends in k.
  FilterStage tails{10, "TwoStarKillSumTails", StageWalk::ItemsByRule, {}, {}, {}};
  for (int k = 0; k < 10; ++k) {
    KillControl c;
    c.control = "选择框_杀合尾" + Digit(k);
    c.rule = KillRule::SumTail;
    c.tail = k;
    tails.controls.push_back(c);
  }
  stages.push_back(tails);

  // Stages 11 to 13, each reading its own pair of junk boxes, 编辑框_垃圾十位k and 编辑框_垃圾个位k.
  for (int k = 1; k <= 3; ++k)
    stages.push_back({10 + k,
                      "TwoStarKillJunkCompound",
                      StageWalk::JunkCompound,
                      {},
                      "编辑框_垃圾十位" + Digit(k),
                      "编辑框_垃圾个位" + Digit(k)});

  // Twenty digit buttons, read by their disabled state; a tens button leaves the units set empty,
  // which makes no demand on the second character, so it kills every item whose first character is
  // d, and a units button does the reverse.
  FilterStage buttons{14, "TwoStarKillPositionDigits", StageWalk::ItemsByRule, {}, {}, {}};
  for (int d = 0; d < 10; ++d)
    buttons.controls.push_back(
        DigitSetsBox("按钮_十位" + Digit(d), Digit(d), "", ChoiceSource::DisabledButton));
  for (int d = 0; d < 10; ++d)
    buttons.controls.push_back(
        DigitSetsBox("按钮_个位" + Digit(d), "", Digit(d), ChoiceSource::DisabledButton));
  stages.push_back(buttons);
  return stages;
}

}  // namespace

const std::vector<FilterStage>& TwoStarKillStages() {
  static const std::vector<FilterStage> stages = BuildStages();
  return stages;
}

}  // namespace lq::twostar
