/*
 * Rules shared by the plan computations. A kind's position group picks its rule family, and the
 * family picks the hit test and judged-text routine applied to a draw number's GBK bytes. Set
 * predictions turn the first code_count digits of the digit order into a digit mask and its
 * ascending digit text. Big/small and odd/even kinds go to the two-star or single label makers
 * instead. Whether a number counts as drawn depends on the judging form.
 */
#include "plans/plan_rules.h"

#include <limits>

#include "core/text/byte_text.h"

namespace lq {

namespace plans {

// Any group not named below, including any added later, falls into the single family.
RuleFamily FamilyOf(const PlanKindInfo& kind) {
  switch (kind.group) {
    case PositionGroup::FiveStar:
      return RuleFamily::FiveStar;
    case PositionGroup::LastTwo:
    case PositionGroup::FirstTwo:
      return RuleFamily::TwoStar;
    case PositionGroup::LastThree:
    case PositionGroup::MiddleThree:
    case PositionGroup::FirstThree:
      return RuleFamily::ThreeStar;
    default:
      return RuleFamily::Single;
  }
}

bool IsLabelType(PlanType type) { return type == PlanType::BigSmall || type == PlanType::OddEven; }

// Sets bit k for each digit k; other bytes and repeats add nothing. "3a13" gives bits 1 and 3,
// that is 0x000A.
std::uint16_t DigitMask(std::string_view digits) {
  std::uint16_t mask = 0;
  for (char c : digits)
    if (c >= '0' && c <= '9') mask = static_cast<std::uint16_t>(mask | (1u << (c - '0')));
  return mask;
}

// Each digit comes out once, ascending; mask 0x000A gives "13".
std::string MaskDigits(std::uint16_t mask) {
  char digits[10];
  std::size_t length = 0;
  for (int k = 0; k <= 9; ++k) {
    // without branches: a digit not in the mask is overwritten by the next one
    digits[length] = static_cast<char>('0' + k);
    length += (mask >> k) & 1u;
  }
  return std::string(digits, length);
}

void MakeSetPrediction(RoundPrediction& prediction, int code_count) {
  // A code count of 0 or below takes no digits. A count past the digit order's end takes all of
  // it.
  const std::size_t take = code_count <= 0 ? 0 : static_cast<std::size_t>(code_count);
  prediction.prediction_digits.assign(prediction.digit_order, 0, take);
  prediction.first_hit = DigitMask(prediction.prediction_digits);
  // A set prediction has one digit set, so both hit masks are the same.
  prediction.second_hit = prediction.first_hit;
  prediction.shown = MaskDigits(prediction.first_hit);
  prediction.label.clear();
}

void MakePrediction(const PlanKindInfo& kind, RoundPrediction& prediction, int code_count) {
  if (!IsLabelType(kind.type)) {
    MakeSetPrediction(prediction, code_count);
    return;
  }
  if (FamilyOf(kind) == RuleFamily::TwoStar)
    MakeTwoStarLabels(kind, prediction);
  else
    MakeSingleLabel(kind, prediction, code_count);
}

}  // namespace plans

// The plan form counts any non-empty number as drawn. The other forms need five GBK bytes, except
// 前三合尾.
DrawnTest DrawnTestOf(const PlanKindInfo& kind, JudgeForm form) {
  if (form == JudgeForm::Plan) return DrawnTest::NonEmpty;
  // The 前三合尾 search alone judges numbers shorter than five characters.
  if (kind.group == PositionGroup::FirstThree && kind.type == PlanType::SumTail) return DrawnTest::NonEmpty;
  return DrawnTest::FiveChars;
}

bool IsPeriodDrawn(std::string_view number, DrawnTest test) {
  if (test == DrawnTest::NonEmpty) return !number.empty();
  return GbkByteLength(number) >= 5;
}

DrawVerdict JudgeDraw(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view number,
                      JudgeForm form) {
  if (!IsPeriodDrawn(number, DrawnTestOf(kind, form))) return DrawVerdict::NotDrawnYet;
  std::string buffer;
  const std::string_view bytes = GbkBytes(number, buffer);
  bool hit = false;
  switch (plans::FamilyOf(kind)) {
    case plans::RuleFamily::Single:
    case plans::RuleFamily::FiveStar:
      hit = plans::IsSingleHit(kind, prediction, bytes);
      break;
    case plans::RuleFamily::TwoStar:
      hit = plans::IsTwoStarHit(kind, prediction, bytes);
      break;
    case plans::RuleFamily::ThreeStar:
      hit = plans::IsThreeStarHit(kind, prediction, bytes);
      break;
  }
  return hit ? DrawVerdict::Hit : DrawVerdict::Miss;
}

// Only five-star kinds have no judged part.
bool HasJudgedPart(const PlanKindInfo& kind) { return kind.group != PositionGroup::FiveStar; }

std::string JudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view number) {
  std::string buffer;
  const std::string_view bytes = GbkBytes(number, buffer);
  switch (plans::FamilyOf(kind)) {
    case plans::RuleFamily::Single:
    case plans::RuleFamily::FiveStar:
      return plans::SingleJudgedText(kind, prediction, bytes);
    case plans::RuleFamily::TwoStar:
      return plans::TwoStarJudgedText(kind, prediction, bytes);
    case plans::RuleFamily::ThreeStar:
      return plans::ThreeStarJudgedText(kind, bytes);
  }
  // Reached only for a family value outside the four above; it then gives an empty text.
  return {};
}

// Single and five-star searches are unbounded. The others are bounded by the rows from the start
// row to row 0: 100 rows with offset 2 give 98.
long long SearchRoundBound(const PlanKindInfo& kind, int row_count, int start_offset) {
  const auto family = plans::FamilyOf(kind);
  if (family == plans::RuleFamily::Single || family == plans::RuleFamily::FiveStar)
    return std::numeric_limits<long long>::max();
  return static_cast<long long>(row_count) - start_offset;
}

}  // namespace lq
