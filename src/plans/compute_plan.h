#pragma once
// One plan computation, as a pure function: the draw list and the kind's settings in, the plan
// box text and the favourites block out. The caller keeps the state and writes the boxes.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/draws/draw_list.h"
#include "core/kinds/plan_kind.h"
#include "plans/plan_text.h"
#include "plans/prediction.h"

namespace lq {

// A plan box keeps at most this many finished lines before its in-progress line.
inline constexpr int kPlanFinishedLineLimit = 120;

// The count a 期数 / 码数 combo box shows for its selection index (value = index + 1);
// -1 (nothing selected) gives 0.
inline int CountFromIndex(int selection_index) { return selection_index >= 0 ? selection_index + 1 : 0; }

// The rows older than the oldest row whose period equals `start_period` byte for byte; 0 when no
// row does (the walk then starts at the oldest row). The start row is RowCount() - 1 - offset.
int FindStartOffset(const DrawList& draws, std::string_view start_period);

struct PlanInput {
  std::string_view start_period;           // StartPeriod
  std::string_view applied_formula;        // the kind's AppliedFormula; empty computes nothing
  int period_count = 0;                    // 期数 (1-20; 0 = nothing selected)
  int code_count = 0;                      // 码数 (1-9; 0 = nothing selected)
  PlanTextWords words;                     // 进行 中 挂 左括号 右括号
  std::string_view group_label;            // the text of the kind's group label (e.g. 编辑框_个位参数)
  std::string_view group_send_count_text;  // the text of 编辑框_群发数量
  bool favourites_ticked = false;          // 选择框_搜藏夹_<kind>
  std::string_view current_box_text;       // the plan box's text before this computation
};

struct PlanOutput {
  // False when a precondition failed (no newest period, or no formula): the box keeps its text.
  bool box_written = false;
  std::string plan_text;         // the new box text, "\r\n" line ends (meaningful when box_written)
  std::string favourites_block;  // to append to the kind's favourites text; empty when not ticked
  // The round still open (its prediction is that of the next period to be drawn); false when no
  // round was walked (a precondition failed or no period count).
  bool round_open = false;
  RoundPrediction open_prediction;
};

// Walks the rounds from the start period to the round still open. Finished lines stand in round
// order, at most the last kPlanFinishedLineLimit of them, followed by the in-progress line.
PlanOutput ComputePlan(const PlanKindInfo& kind, const DrawList& draws, const PlanInput& input);

struct PlanRequest {
  const PlanKindInfo* kind = nullptr;
  PlanInput input;
};

// ComputePlan for each request over one draw list, spread over `threads` workers (0 = one per
// core, 1 = on the calling thread); the outputs stand in request order and are those of the
// one-at-a-time calls. The caller applies them (boxes, favourites blocks) in that order.
std::vector<PlanOutput> ComputePlans(const DrawList& draws, std::span<const PlanRequest> requests,
                                     unsigned threads = 0);

}  // namespace lq
