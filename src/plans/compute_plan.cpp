/*
 * Builds a kind's plan box text by walking rounds of draws from the start row toward row 0. Each
 * round takes one prediction, then judges its periods in turn until a hit, or the last of
 * `periods`, decides it. An undrawn number leaves the round open and ends the walk. Decided rounds
 * go into a ring of kPlanFinishedLineLimit slots, so only the last ones are formatted.
 * ComputePlans runs many such walks over one shared draw list on worker threads.
 */
#include "plans/compute_plan.h"

#include <array>
#include <atomic>
#include <thread>

#include "core/jobs/thread_pool_run.h"
#include "core/text/byte_text.h"
#include "plans/plan_rules.h"
#include "plans/prediction.h"
#include "plans/round_predictor.h"

namespace lq {

namespace {

// A decided round, kept until the walk knows which lines are the last ones. Its first period
// number and judged text are made only for the lines shown.
struct FinishedRound {
  int previous_row = -1;  // the row that decided the round before; -1 for the first round
  int row = 0;            // the deciding row
  // The period within the round that decided it, 1..periods.
  int d = 0;
  bool hit = false;
  std::string shown;
};

// Keeps a walk row within [-1, INT_MAX], so anything below -1 becomes -1.
int ClampRow(long long row) {
  if (row < -1) return -1;
  if (row > 0x7fffffff) return 0x7fffffff;
  return static_cast<int>(row);
}

}  // namespace

// Scans from the oldest row (count-1) toward row 0, so the oldest match wins. With 10 rows and a
// match at row 7, i is 3 and the offset is 2.
int FindStartOffset(const DrawList& draws, std::string_view start_period) {
  const int count = draws.RowCount();
  for (int i = 1; i <= count; ++i)
    if (draws.Period(count - i) == start_period) return i - 1;
  return 0;
}

PlanOutput ComputePlan(const PlanKindInfo& kind, const DrawList& draws, const PlanInput& input) {
  PlanOutput out;
  // Without a newest period or a formula, box_written stays false. A ticked favourite then repeats
  // the box's current text in its block.
  if (draws.Period(0).empty() || input.applied_formula.empty()) {
    if (input.favourites_ticked)
      out.favourites_block = FavouritesBlock(input.current_box_text, input.group_send_count_text);
    return out;
  }
  out.box_written = true;
  const int count = draws.RowCount();
  const int start_offset = FindStartOffset(draws, input.start_period);
  const int periods = input.period_count;

  if (periods >= 1) {
    // The first round's first period number is the last three GBK bytes of the start row's period.
    // Later rounds derive theirs from the row that decided the round before.
    const std::string start_number = TextRight(draws.Period(count - 1 - start_offset), 3);
    const auto first_number = [&](int previous_row) {
      return previous_row < 0 ? start_number : NextFirstPeriodNumber(draws.Period(previous_row));
    };
    std::array<FinishedRound, kPlanFinishedLineLimit> kept;
    long long finished = 0;
    int previous_row = -1;
    std::string open_line;
    long long used = 0;  // rows used up by the decided rounds
    RoundPredictor predictor(kind, input.applied_formula, draws, input.code_count);
    for (bool open = false; !open;) {
      // With 100 rows, offset 0 and 0 used, base is 100: the prediction is asked for row 99 and
      // periods d=1,2,… are rows 99, 98, ….
      const long long base = static_cast<long long>(count) - start_offset - used;
      const RoundPrediction& prediction = predictor.Predict(ClampRow(base - 1));
      for (int d = 1; d <= periods; ++d) {
        const int row = ClampRow(base - d);
        const DrawVerdict verdict = JudgeDraw(kind, prediction, draws.Number(row), JudgeForm::Plan);
        if (verdict == DrawVerdict::NotDrawnYet) {
          const std::string header = FormatRoundHeader(kind, first_number(previous_row), periods,
                                                       prediction.shown, input.group_label, input.words);
          open_line = FormatInProgressLine(header, d, input.words.in_progress);
          open = true;
          out.round_open = true;
          out.open_prediction = prediction;
          break;
        }
        // A hit, or the last period without one, decides the round. Adding d to `used` starts the
        // next round on the row after.
        if (verdict == DrawVerdict::Hit || d == periods) {
          // The slot index is finished mod the limit, so a new round overwrites the oldest. After
          // 130 rounds the slots hold rounds 10..129.
          FinishedRound& slot = kept[static_cast<std::size_t>(finished % kPlanFinishedLineLimit)];
          slot.previous_row = previous_row;
          slot.row = row;
          slot.d = d;
          slot.hit = verdict == DrawVerdict::Hit;
          slot.shown = prediction.shown;
          ++finished;
          previous_row = row;
          used += d;
          break;
        }
      }
    }
    const long long shown_lines = finished < kPlanFinishedLineLimit ? finished : kPlanFinishedLineLimit;
    RoundPrediction judged;  // a label kind's judged text is its shown label
    // Replays the kept rounds oldest first; with 130 finished and a limit of 120, i runs from 10
    // to 129.
    for (long long i = finished - shown_lines; i < finished; ++i) {
      const FinishedRound& round = kept[static_cast<std::size_t>(i % kPlanFinishedLineLimit)];
      const std::string header = FormatRoundHeader(kind, first_number(round.previous_row), periods,
                                                   round.shown, input.group_label, input.words);
      // For a label kind the judged text needs the round's shown label, so it is set per round.
      judged.label = round.shown;
      const std::string& number = draws.Number(round.row);
      out.plan_text += FormatFinishedLine(kind, header, draws.Period(round.row), number,
                                          JudgedText(kind, judged, number), round.d, round.hit, input.words);
    }
    out.plan_text += open_line;
  }
  // A ticked favourite takes its block from the new text, open line included.
  if (input.favourites_ticked)
    out.favourites_block = FavouritesBlock(out.plan_text, input.group_send_count_text);
  return out;
}

std::vector<PlanOutput> ComputePlans(const DrawList& draws, std::span<const PlanRequest> requests,
                                     unsigned threads) {
  std::vector<PlanOutput> outputs(requests.size());
  // 0 means one thread per core, falling back to 1 when that count is unknown. There are never
  // more threads than requests.
  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > requests.size()) threads = static_cast<unsigned>(requests.size());
  std::atomic<std::size_t> next{0};
  // Each worker claims the next unclaimed index from the atomic counter. Each output slot is
  // written by one worker only, so outputs stand in request order.
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < requests.size(); i = next.fetch_add(1))
      outputs[i] = ComputePlan(*requests[i].kind, draws, requests[i].input);
  };
  RunOnThreads("plan computation", threads, work);
  return outputs;
}

}  // namespace lq
