#pragma once
// Scoring of library formulas for a formula search: how one formula would have fared as the
// kind's formula from the start row to the newest draw, and the result line when it reaches the
// threshold.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"

namespace lq {

// The kind's three combo boxes as they stand for one formula.
struct ScoreSettings {
  int period_count = 0;  // 期数 (0 = nothing selected)
  int code_count = 0;    // 码数 (0 = nothing selected)
  int threshold = 95;    // accuracy threshold (正确率_<kind>), per cent
};

struct FormulaScore {
  long long hits = 0;
  long long misses = 0;
  double accuracy = 0;  // per cent, rounded to two places; meaningful when hits + misses > 0
  bool listed = false;  // a line is written
  std::string line;     // "formula 期数 码数 accuracy\r\n", or empty
};

// Accuracy in per cent rounded to two places, half away from zero with the 1e-12 lift.
double ScoreAccuracy(long long hits, long long misses);

// Scores one formula. `start_offset` is FindStartOffset(draws, StartPeriod), worked out once
// per search.
FormulaScore ScoreFormula(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                          std::string_view formula, const ScoreSettings& settings);

class DrawDigits;

// The same with `digits` = DrawDigits(draws), made once for the many formulas of a search.
FormulaScore ScoreFormula(const PlanKindInfo& kind, const DrawList& draws, const DrawDigits& digits,
                          int start_offset, std::string_view formula, const ScoreSettings& settings);

// Scores a list of formulas with the same settings and returns one entry per formula, in
// formula order: its line, or an empty text when it is not listed. `threads` workers share the
// formulas (0 = one per core, 1 = on the calling thread); the result is the same for any count.
std::vector<std::string> ScoreFormulas(const PlanKindInfo& kind, const DrawList& draws, int start_offset,
                                       std::span<const std::string> formulas, const ScoreSettings& settings,
                                       unsigned threads = 0);

}  // namespace lq
