#include "orchestration/plan_orchestration.h"

#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/kinds/plan_kind.h"
#include "orchestration/general_settings.h"
#include "orchestration/group_send.h"
#include "plans/compute_plan.h"

namespace lq {

namespace {

PlanTextWords WordsOf(const SettingsMirrors& m) {
  return PlanTextWords{m.in_progress, m.hit, m.miss, m.left_bracket, m.right_bracket};
}

// What the plan computations read, copied out of the state under one lock so that they
// compute without holding it.
struct PlanInputsCopy {
  DrawList draws;
  std::string start_period;
  SettingsMirrors mirrors;
  std::array<PlanSettings, kPlanKindCount> plans;
  std::array<std::string, kPlanKindCount> plan_texts;

  const PlanSettings& Plan(int record) const { return plans.at(static_cast<std::size_t>(record - 1)); }
  const std::string& PlanText(int record) const {
    return plan_texts.at(static_cast<std::size_t>(record - 1));
  }
};

PlanInputsCopy CopyPlanInputs(const AppState& state) {
  return state.Read([](const StateData& d) {
    return PlanInputsCopy{d.draws, d.start_period, d.mirrors, d.plans, d.plan_texts};
  });
}

// What one kind's plan reads: the draws (unless the caller already holds a copy to share), and
// of the per-kind parts only the kind's own settings and box text.
PlanInputsCopy CopyKindInputs(const AppState& state, int record, bool with_draws) {
  const auto index = static_cast<std::size_t>(record - 1);
  return state.Read([&](const StateData& d) {
    PlanInputsCopy in{with_draws ? d.draws : DrawList(), d.start_period, d.mirrors, {}, {}};
    in.plans.at(index) = d.plans.at(index);
    in.plan_texts.at(index) = d.plan_texts.at(index);
    return in;
  });
}

// The kind's inputs; the views point into `in`.
PlanInput InputOf(const PlanInputsCopy& in, const PlanKindInfo& kind) {
  const PlanSettings& plan = in.Plan(kind.record);
  PlanInput input;
  input.start_period = in.start_period;
  input.applied_formula = plan.applied_formula;
  input.period_count = plan.PeriodCount();
  input.code_count = plan.CodeCount();
  input.words = WordsOf(in.mirrors);
  input.group_label = in.mirrors.GroupLabel(kind.group);
  input.group_send_count_text = in.mirrors.send_count;
  input.favourites_ticked = plan.favourite;
  input.current_box_text = in.PlanText(kind.record);
  return input;
}

void ApplyOutput(StateData& d, const PlanKindInfo& kind, PlanOutput& out) {
  if (out.box_written) d.PlanText(kind.record) = std::move(out.plan_text);
  d.FavouritesTextOf(kind.favourites) += out.favourites_block;
}

void EmptyFavouritesTexts(AppState& state) {
  state.Write(kChangeNone, [](StateData& d) {
    for (std::string& text : d.favourites_texts) text.clear();
  });
}

// The three favourites boxes get the three texts, each box's whole text replaced.
void ShowFavouritesTexts(AppState& state) {
  state.Write(kChangeFavourites, [](StateData& d) { d.favourites_shown = d.favourites_texts; });
}

// Every plan in the fixed order, from inputs copied in one lock; the computations run side
// by side without the lock, and their results go back in one write: the plan boxes, the
// three favourites texts built afresh with the blocks in the fixed order, and the boxes that
// show them.
void RecomputeAllAndShowFavourites(AppState& state) {
  const PlanInputsCopy in = CopyPlanInputs(state);
  std::vector<PlanRequest> requests;
  requests.reserve(kPlanKindCount);
  for (int record : RecomputeOrder()) {
    const PlanKindInfo& kind = PlanKindByRecord(record);
    requests.push_back(PlanRequest{&kind, InputOf(in, kind)});
  }
  std::vector<PlanOutput> outputs = ComputePlans(in.draws, requests);
  state.Write(kChangePlanTexts | kChangeFavourites, [&](StateData& d) {
    for (std::string& text : d.favourites_texts) text.clear();
    for (std::size_t i = 0; i < outputs.size(); ++i) ApplyOutput(d, *requests[i].kind, outputs[i]);
    d.favourites_shown = d.favourites_texts;
  });
}

// A stored selection index as the combo box takes it: past the last item selects the last
// item, below 0 selects nothing (-1).
int ComboIndex(std::int64_t stored, int item_count) {
  if (stored < 0) return -1;
  if (stored >= item_count) return item_count - 1;
  return static_cast<int>(stored);
}

void StorePeriods(AppState& state, int record, const FieldValue& value) {
  state.SetPeriodIndex(record, ComboIndex(FieldInt(value), kPeriodItemCount));
}
void StoreCodes(AppState& state, int record, const FieldValue& value) {
  state.SetCodeIndex(record, ComboIndex(FieldInt(value), kCodeItemCount));
}
void StoreFormula(AppState& state, int record, const FieldValue& value) {
  state.SetAppliedFormula(record, FieldText(value));
}
void StoreMirror(AppState& state, std::string SettingsMirrors::*mirror, const FieldValue& value) {
  std::string text = FieldText(value);
  state.Write(kChangeMirrors, [&](StateData& d) { d.mirrors.*mirror = std::move(text); });
}
// Field 参数 of records 1..11 is the label of the group whose label record it is, whatever kind
// the record holds otherwise.
void StoreGroupLabel(AppState& state, int record, const FieldValue& value) {
  for (const GroupInfo& group : Groups()) {
    if (group.label_record != record) continue;
    std::string text = FieldText(value);
    state.Write(kChangeMirrors, [&](StateData& d) {
      d.mirrors.group_labels[static_cast<std::size_t>(group.group)] = std::move(text);
    });
    return;
  }
}

// The fields the load reads from a record, in the order it stores them.
std::span<const std::string_view> LoadedFields(int record) {
  static constexpr std::string_view kFirst[] = {"期数",   "码数",   "应用的公式", "进行",   "中",      "挂",
                                                "左括号", "右括号", "参数",       "公式数", "群发数量"};
  static constexpr std::string_view kLabelled[] = {"期数", "码数", "参数", "应用的公式"};
  static constexpr std::string_view kFiveStarLabel[] = {"参数", "期数", "码数", "应用的公式"};
  static constexpr std::string_view kPlain[] = {"期数", "码数", "应用的公式"};
  if (record == 1) return kFirst;
  if (record <= 10) return kLabelled;
  if (record == 11) return kFiveStarLabel;
  return kPlain;
}

// One field of a record read by the load, stored where it belongs.
void StoreLoadedField(AppState& state, int record, std::string_view field, const FieldValue& value) {
  if (field == "期数") return StorePeriods(state, record, value);
  if (field == "码数") return StoreCodes(state, record, value);
  if (field == "应用的公式") return StoreFormula(state, record, value);
  if (field == "参数") return StoreGroupLabel(state, record, value);
  for (const auto& [name, mirror] : kRecordOneFields)
    if (mirror != nullptr && name == field) return StoreMirror(state, mirror, value);
}

}  // namespace

namespace {

// One kind's plan over `draws`, or over the state's draws when `draws` is null.
void ComputeKindPlanOver(AppState& state, int record, const DrawList* draws) {
  const PlanKindInfo& kind = PlanKindByRecord(record);
  const PlanInputsCopy in = CopyKindInputs(state, record, draws == nullptr);
  PlanOutput out = ComputePlan(kind, draws != nullptr ? *draws : in.draws, InputOf(in, kind));
  state.Write(kChangePlanTexts, [&](StateData& d) { ApplyOutput(d, kind, out); });
}

}  // namespace

void ComputeKindPlan(AppState& state, int record) { ComputeKindPlanOver(state, record, nullptr); }

void LoadPlanSettings(AppState& state, SettingsRecords& db) {
  // The load changes settings, never draws: its 45 plans share one copy of the draws.
  const DrawList draws = state.Draws();
  EmptyFavouritesTexts(state);
  for (int record = 1; record <= kPlanKindCount; ++record) {
    // The record's fields in one call: what is stored is one record's state, whoever else
    // reads or writes the database meanwhile. Without an open database nothing is stored and
    // the plans run with what the state holds.
    const std::span<const std::string_view> fields = LoadedFields(record);
    if (const std::optional<std::vector<FieldValue>> values = db.ReadFields(record, fields)) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        StoreLoadedField(state, record, fields[i], (*values)[i]);
    }
    ComputeKindPlanOver(state, record, &draws);
  }
  ShowFavouritesTexts(state);
}

void RebuildFavourites(AppState& state) { RecomputeAllAndShowFavourites(state); }

void RefreshAllPlans(AppState& state, AutoSend* auto_send) {
  RebuildFavourites(state);
  if (state.SendFlags().auto_send != 1 || auto_send == nullptr) return;
  auto_send->Send();
}

bool PostRefreshAllPlansThread(JobRunner& runner, AppState& state, AutoSend* auto_send) {
  return runner.PostWorker("RefreshAllPlansThread",
                           [&state, auto_send](const CancelToken&) { RefreshAllPlans(state, auto_send); });
}

bool PostRebuildFavouritesThread(JobRunner& runner, AppState& state) {
  return runner.PostWorker("RebuildFavouritesThread",
                           [&state](const CancelToken&) { RebuildFavourites(state); });
}

void ApplyBestFormula(AppState& state, const std::string& kind_name, const std::string& formula) {
  const PlanKindInfo* kind = FindPlanKindByName(kind_name);
  if (kind == nullptr) return;
  state.SetAppliedFormula(kind->record, formula);
  ComputeKindPlan(state, kind->record);
}

bool SavePlanSettings(AppState& state, SettingsRecords& db, int record) {
  if (record < 1 || record > kPlanKindCount) return false;
  const PlanSettings plan = state.Plan(record);
  // Addressed to the record itself: a database lacking it refuses the write.
  return db.WriteFields(record, {
                                    {"期数", FieldValue{static_cast<std::int64_t>(plan.period_index)}},
                                    {"码数", FieldValue{static_cast<std::int64_t>(plan.code_index)}},
                                    {"应用的公式", FieldValue{plan.applied_formula}},
                                });
}

void LoadStoredPlanSettingsAtStart(AppState& state, SettingsRecords& db) {
  static constexpr std::string_view kFields[] = {"期数", "码数", "应用的公式"};
  for (int record = 1; record <= kPlanKindCount; ++record) {
    const std::optional<std::vector<FieldValue>> values = db.ReadFields(record, kFields);
    if (!values) return;  // no database open: the starting settings stay
    StorePeriods(state, record, (*values)[0]);
    StoreCodes(state, record, (*values)[1]);
    StoreFormula(state, record, (*values)[2]);
  }
}

SettingsStartReport OpenSettingsDatabaseAndLoadPlans(AppState& state, SettingsDatabase& database,
                                                     const std::string& folder, const std::string& password) {
  SettingsStartReport report = OpenSettingsDatabaseAtStart(database, folder, password);
  LoadStoredPlanSettingsAtStart(state, database);
  return report;
}

}  // namespace lq
