#include "plans/compute_plan.h"

#include <array>

#include "plans/byte_text.h"
#include "plans/plan_rules.h"
#include "plans/prediction.h"

namespace lq {

namespace {

// A decided round, kept until the walk knows which lines are the last ones.
struct FinishedRound {
  std::string first_number;
  std::string shown;
  std::string judged;
  int row = 0;
  int d = 0;
  bool hit = false;
};

int ClampRow(long long row) {
  if (row < -1) return -1;
  if (row > 0x7fffffff) return 0x7fffffff;
  return static_cast<int>(row);
}

}  // namespace

int FindStartOffset(const DrawList& draws, std::string_view start_period) {
  const int count = draws.RowCount();
  for (int i = 1; i <= count; ++i)
    if (draws.Period(count - i) == start_period) return i - 1;
  return 0;
}

PlanOutput ComputePlan(const PlanKindInfo& kind, const DrawList& draws, const PlanInput& input) {
  PlanOutput out;
  if (draws.Period(0).empty() || input.applied_formula.empty()) {
    if (input.favourites_ticked) out.favourites_block = FavouritesBlock(input.current_box_text, input.group_send_count_text);
    return out;
  }
  out.box_written = true;
  const int count = draws.RowCount();
  const int start_offset = FindStartOffset(draws, input.start_period);
  const int periods = input.period_count;

  if (periods >= 1) {
    std::array<FinishedRound, kPlanFinishedLineLimit> kept;
    long long finished = 0;
    std::string first_number = plans::TextRight(draws.Period(count - 1 - start_offset), 3);
    std::string open_line;
    long long used = 0;  // rows used up by the decided rounds
    for (bool open = false; !open;) {
      const long long base = static_cast<long long>(count) - start_offset - used;
      RoundPrediction prediction =
          PredictRound(kind, input.applied_formula, draws, ClampRow(base - 1), input.code_count);
      for (int d = 1; d <= periods; ++d) {
        const int row = ClampRow(base - d);
        const std::string& number = draws.Number(row);
        const DrawVerdict verdict = JudgeDraw(kind, prediction, number, JudgeForm::Plan);
        if (verdict == DrawVerdict::NotDrawnYet) {
          const std::string header = FormatRoundHeader(kind, first_number, periods, prediction.shown,
                                                       input.group_label, input.words);
          open_line = FormatInProgressLine(header, d, input.words.in_progress);
          open = true;
          break;
        }
        if (verdict == DrawVerdict::Hit || d == periods) {
          FinishedRound& slot = kept[static_cast<std::size_t>(finished % kPlanFinishedLineLimit)];
          slot.first_number = first_number;
          slot.judged = JudgedText(kind, prediction, number);
          slot.shown = std::move(prediction.shown);
          slot.row = row;
          slot.d = d;
          slot.hit = verdict == DrawVerdict::Hit;
          ++finished;
          first_number = NextFirstPeriodNumber(draws.Period(row));
          used += d;
          break;
        }
      }
    }
    const long long shown_lines = finished < kPlanFinishedLineLimit ? finished : kPlanFinishedLineLimit;
    for (long long i = finished - shown_lines; i < finished; ++i) {
      const FinishedRound& round = kept[static_cast<std::size_t>(i % kPlanFinishedLineLimit)];
      const std::string header =
          FormatRoundHeader(kind, round.first_number, periods, round.shown, input.group_label, input.words);
      out.plan_text += FormatFinishedLine(kind, header, draws.Period(round.row), draws.Number(round.row),
                                          round.judged, round.d, round.hit, input.words);
    }
    out.plan_text += open_line;
  }
  if (input.favourites_ticked) out.favourites_block = FavouritesBlock(out.plan_text, input.group_send_count_text);
  return out;
}

}  // namespace lq
