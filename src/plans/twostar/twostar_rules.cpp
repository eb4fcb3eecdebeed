// The two-star kinds (后二, 前二 × 定位, 胆码, 杀码, 跨度, 合尾, 单双, 大小).
#include <cstdlib>
#include <string_view>

#include "core/text/byte_text.h"
#include "plans/plan_rules.h"

namespace lq::plans {

namespace {

// A label from one character of the digit order: 单/大 when it is among "13579"/"56789" (any
// other character, digit or not, gives 双/小).
void AddLabel(bool big_small, char c, std::string& label, std::uint16_t& hit) {
  const std::string_view pool = big_small ? "56789" : "13579";
  const bool first = pool.find(c) != std::string_view::npos;
  if (big_small)
    label += first ? "大" : "小";
  else
    label += first ? "单" : "双";
  hit = DigitMask(first ? pool : (big_small ? "01234" : "02468"));
}

}  // namespace

// 码数 is not read: label 1 from the first character of the digit order, label 2 from its last,
// but from its second for 后二单双.
void MakeTwoStarLabels(const PlanKindInfo& kind, RoundPrediction& prediction) {
  const std::string& order = prediction.digit_order;  // ten characters at least
  prediction.prediction_digits = order;
  const bool big_small = kind.type == PlanType::BigSmall;
  const bool second_from_second = kind.group == PositionGroup::LastTwo && kind.type == PlanType::OddEven;
  prediction.label.clear();
  AddLabel(big_small, order.front(), prediction.label, prediction.first_hit);
  AddLabel(big_small, second_from_second ? order[1] : order.back(), prediction.label, prediction.second_hit);
  prediction.shown = prediction.label;
}

bool IsTwoStarHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes) {
  const int d1 = ByteAt(bytes, kind.positions[0]);
  const int d2 = ByteAt(bytes, kind.positions[1]);
  const std::uint16_t set = prediction.first_hit;
  switch (kind.type) {
    case PlanType::Position:
      return Found(set, d1) && Found(set, d2);
    case PlanType::Banker:
      return Found(set, d1) || Found(set, d2);
    case PlanType::Kill:
      return !Found(set, d1) && !Found(set, d2);
    // The last character of the difference's (sum's) text is its absolute value (its tail).
    case PlanType::Span:
      return Found(set, '0' + std::abs(DigitValue(d1) - DigitValue(d2)));
    case PlanType::SumTail:
      return Found(set, '0' + (DigitValue(d1) + DigitValue(d2)) % 10);
    case PlanType::BigSmall:
    case PlanType::OddEven:
      return Found(prediction.first_hit, d1) && Found(prediction.second_hit, d2);
  }
  return false;
}

// The set kinds show the drawn characters: the last two for 后二, the first two for 前二.
std::string TwoStarJudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction,
                              std::string_view bytes) {
  if (IsLabelType(kind.type)) return prediction.label;
  if (kind.group == PositionGroup::LastTwo) return FromGbkBytes(RightBytes(bytes, 2));
  return FromGbkBytes(LeftBytes(bytes, 2));
}

}  // namespace lq::plans
