#pragma once
// The group- and type-specific rules of the plan engine: how a digit order becomes a kind's
// prediction, when a period counts as drawn, when a drawn number hits, and what a finished line
// shows between "(" and ")". One dispatch over the kind's row; the bodies live with their group
// family (single/, twostar/, threestar/).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/kinds/plan_kind.h"
#include "plans/prediction.h"

namespace lq {

enum class DrawVerdict : std::uint8_t { NotDrawnYet, Hit, Miss };

// Plans and searches judge alike but for the test of a period not drawn yet.
enum class JudgeForm : std::uint8_t { Plan, Search };

enum class DrawnTest : std::uint8_t {
  NonEmpty,   // drawn when the number is not empty
  FiveChars,  // drawn when the number has a fifth character
};

// Plans: NonEmpty for every kind. Searches: FiveChars, except 前三合尾 (NonEmpty).
DrawnTest DrawnTestOf(const PlanKindInfo& kind, JudgeForm form);

// Whether the number of one period is drawn under a test (bytes counted in GBK).
bool IsPeriodDrawn(std::string_view number, DrawnTest test);

// The verdict on one period's number.
DrawVerdict JudgeDraw(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view number,
                      JudgeForm form);

// What a finished line shows between "(" and ")" for the deciding number; empty for 五星定位,
// whose finished lines have no bracketed part (see HasJudgedPart).
std::string JudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view number);
bool HasJudgedPart(const PlanKindInfo& kind);

// The most rounds a search walks for one formula: unbounded (the walk ends at its first period
// not drawn) for the single-position and five-star kinds, the rows from the start row to the
// newest draw for the two- and three-star kinds.
long long SearchRoundBound(const PlanKindInfo& kind, int row_count, int start_offset);

namespace plans {

enum class RuleFamily : std::uint8_t { Single, FiveStar, TwoStar, ThreeStar };
RuleFamily FamilyOf(const PlanKindInfo& kind);
bool IsLabelType(PlanType type);

// Bit k set for every digit k of a text.
std::uint16_t DigitMask(std::string_view digits);
// The ascending digit text of a mask.
std::string MaskDigits(std::uint16_t mask);

// "Found in the set": an empty character (-1) is found in any non-empty set, nothing is found
// in an empty set, a byte other than a digit is never found.
inline bool Found(std::uint16_t mask, int byte) {
  if (mask == 0) return false;
  if (byte < 0) return true;
  return byte >= '0' && byte <= '9' && ((mask >> (byte - '0')) & 1u) != 0;
}

// A one-character text read as an integer: a digit's value, 0 for anything else.
inline int DigitValue(int byte) { return byte >= '0' && byte <= '9' ? byte - '0' : 0; }

// Fills prediction_digits, shown, label and the hit masks from prediction.digit_order.
void MakePrediction(const PlanKindInfo& kind, RoundPrediction& prediction, int code_count);
// The set kinds' common rule: the first `code_count` characters, then the digits among them.
void MakeSetPrediction(RoundPrediction& prediction, int code_count);

// Family bodies; `bytes` is the number's GBK byte text.
void MakeSingleLabel(const PlanKindInfo& kind, RoundPrediction& prediction, int code_count);
bool IsSingleHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes);
std::string SingleJudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction,
                             std::string_view bytes);

void MakeTwoStarLabels(const PlanKindInfo& kind, RoundPrediction& prediction);
bool IsTwoStarHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes);
std::string TwoStarJudgedText(const PlanKindInfo& kind, const RoundPrediction& prediction,
                              std::string_view bytes);

bool IsThreeStarHit(const PlanKindInfo& kind, const RoundPrediction& prediction, std::string_view bytes);
std::string ThreeStarJudgedText(const PlanKindInfo& kind, std::string_view bytes);

}  // namespace plans
}  // namespace lq
