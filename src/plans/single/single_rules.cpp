// The single-position kinds (万位 … 个位 × 定位, 大小, 单双) and 五星定位.
#include <string_view>

#include "core/text/byte_text.h"
#include "plans/plan_rules.h"

namespace lq::plans {

namespace {
constexpr std::string_view kBig = "56789";
constexpr std::string_view kOdd = "13579";
}  // namespace

// The label is 大 (单) only when the predicted digits stand as one piece inside "56789"
// ("13579"); an empty piece is found too.
void MakeSingleLabel(const PlanKindInfo& kind, RoundPrediction& prediction, int code_count) {
  const std::size_t take = code_count <= 0 ? 0 : static_cast<std::size_t>(code_count);
  prediction.prediction_digits.assign(prediction.digit_order, 0, take);
  const bool big_small = kind.type == PlanType::BigSmall;
  const std::string_view pool = big_small ? kBig : kOdd;
  const bool first = pool.find(prediction.prediction_digits) != std::string_view::npos;
  if (big_small) {
    prediction.label = first ? "大" : "小";
    prediction.first_hit = DigitMask(first ? "56789" : "01234");
  } else {
    prediction.label = first ? "单" : "双";
    prediction.first_hit = DigitMask(first ? "13579" : "02468");
  }
  prediction.second_hit = prediction.first_hit;
  prediction.shown = prediction.label;
}

bool IsSingleHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes) {
  if (kind.group == PositionGroup::FiveStar) {
    for (int p = 5; p >= 1; --p)
      if (Found(prediction.first_hit, ByteAt(bytes, p))) return true;
    return false;
  }
  return Found(prediction.first_hit, ByteAt(bytes, kind.positions[0]));
}

std::string SingleJudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction,
                             std::string_view bytes) {
  if (kind.group == PositionGroup::FiveStar) return {};
  if (IsLabelType(kind.type)) return prediction.label;
  const int byte = ByteAt(bytes, kind.positions[0]);
  if (byte < 0) return {};
  return FromGbkBytes(std::string(1, static_cast<char>(byte)));
}

}  // namespace lq::plans
