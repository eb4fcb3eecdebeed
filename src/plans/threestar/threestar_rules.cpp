// The three-star kinds (后三, 中三, 前三 × 定位, 胆码, 杀码, 跨度, 合尾). Three texts of "the three
// digits" differ for numbers that are not five characters long: the judged positions, the span
// text and the judged text; each is taken as its own rule says.
#include <string_view>

#include "core/text/byte_text.h"
#include "plans/plan_rules.h"

namespace lq::plans {

namespace {

// 后三: the last three characters; 中三: the last three of the first four; 前三: the first three.
std::string_view SpanText(PositionGroup group, std::string_view bytes) {
  if (group == PositionGroup::LastThree) return RightBytes(bytes, 3);
  if (group == PositionGroup::MiddleThree) return RightBytes(LeftBytes(bytes, 4), 3);
  return LeftBytes(bytes, 3);
}

}  // namespace

bool IsThreeStarHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes) {
  const std::uint16_t set = prediction.first_hit;
  int digits[3];
  for (int i = 0; i < 3; ++i) digits[i] = ByteAt(bytes, kind.positions[static_cast<std::size_t>(i)]);
  switch (kind.type) {
    case PlanType::Position:
      return Found(set, digits[0]) && Found(set, digits[1]) && Found(set, digits[2]);
    case PlanType::Banker:
      return Found(set, digits[0]) || Found(set, digits[1]) || Found(set, digits[2]);
    case PlanType::Kill:
      return !Found(set, digits[0]) && !Found(set, digits[1]) && !Found(set, digits[2]);
    case PlanType::Span: {
      // Smallest minus largest of the digits in the span text; its last character is the span.
      const std::uint16_t present = DigitMask(SpanText(kind.group, bytes));
      int low = 0;
      int high = 0;
      if (present != 0) {
        low = __builtin_ctz(present);
        high = 31 - __builtin_clz(present);
      }
      return Found(set, '0' + (high - low));
    }
    case PlanType::SumTail:
      return Found(set, '0' + (DigitValue(digits[0]) + DigitValue(digits[1]) + DigitValue(digits[2])) % 10);
    default:
      return false;
  }
}

// 后三: the last three characters; 中三: the first three of the last four; 前三: the first three.
std::string ThreeStarJudgedText(const PlanKindInfo& kind, std::string_view bytes) {
  if (kind.group == PositionGroup::LastThree) return FromGbkBytes(RightBytes(bytes, 3));
  if (kind.group == PositionGroup::MiddleThree) return FromGbkBytes(LeftBytes(RightBytes(bytes, 4), 3));
  return FromGbkBytes(LeftBytes(bytes, 3));
}

}  // namespace lq::plans
