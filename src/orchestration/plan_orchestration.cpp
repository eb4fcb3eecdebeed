#include "orchestration/plan_orchestration.h"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "orchestration/group_send.h"
#include "plans/compute_plan.h"
#include "plans/plan_kind.h"

namespace lq {

namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<void()>& AutoSendHook() {
  static std::function<void()> hook;
  return hook;
}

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

void ReadPeriods(AppState& state, SettingsRecords& db, int record) {
  const int index = ComboIndex(db.DbReadInt("期数"), kPeriodItemCount);
  state.SetPeriodIndex(record, index);
}
void ReadCodes(AppState& state, SettingsRecords& db, int record) {
  const int index = ComboIndex(db.DbReadInt("码数"), kCodeItemCount);
  state.SetCodeIndex(record, index);
}
void ReadFormula(AppState& state, SettingsRecords& db, int record) {
  state.SetAppliedFormula(record, db.DbReadText("应用的公式"));
}
void ReadMirror(AppState& state, SettingsRecords& db, std::string_view field,
                std::string SettingsMirrors::*mirror) {
  std::string text = db.DbReadText(field);
  state.Write(kChangeMirrors, [&](StateData& d) { d.mirrors.*mirror = std::move(text); });
}
// Field 参数 of records 1..11 is the label of the group whose label record it is, whatever kind
// the record holds otherwise.
void ReadGroupLabel(AppState& state, SettingsRecords& db, int record) {
  std::string text = db.DbReadText("参数");
  for (const GroupInfo& group : Groups()) {
    if (group.label_record != record) continue;
    state.Write(kChangeMirrors, [&](StateData& d) {
      d.mirrors.group_labels[static_cast<std::size_t>(group.group)] = std::move(text);
    });
    return;
  }
}

}  // namespace

void ComputeKindPlan(AppState& state, int record) {
  const PlanKindInfo& kind = PlanKindByRecord(record);
  const PlanInputsCopy in = CopyPlanInputs(state);
  PlanOutput out = ComputePlan(kind, in.draws, InputOf(in, kind));
  state.Write(kChangePlanTexts, [&](StateData& d) { ApplyOutput(d, kind, out); });
}

void LoadPlanSettings(AppState& state, SettingsRecords& db) {
  EmptyFavouritesTexts(state);
  for (int record = 1; record <= kPlanKindCount; ++record) {
    db.DbGoTo(record);
    if (record == 1) {
      ReadPeriods(state, db, record);
      ReadCodes(state, db, record);
      ReadFormula(state, db, record);
      ReadMirror(state, db, "进行", &SettingsMirrors::in_progress);
      ReadMirror(state, db, "中", &SettingsMirrors::hit);
      ReadMirror(state, db, "挂", &SettingsMirrors::miss);
      ReadMirror(state, db, "左括号", &SettingsMirrors::left_bracket);
      ReadMirror(state, db, "右括号", &SettingsMirrors::right_bracket);
      ReadGroupLabel(state, db, record);
      ReadMirror(state, db, "公式数", &SettingsMirrors::formula_count);
      ReadMirror(state, db, "群发数量", &SettingsMirrors::send_count);
    } else if (record <= 10) {
      ReadPeriods(state, db, record);
      ReadCodes(state, db, record);
      ReadGroupLabel(state, db, record);
      ReadFormula(state, db, record);
    } else if (record == 11) {
      ReadGroupLabel(state, db, record);
      ReadPeriods(state, db, record);
      ReadCodes(state, db, record);
      ReadFormula(state, db, record);
    } else {
      ReadPeriods(state, db, record);
      ReadCodes(state, db, record);
      ReadFormula(state, db, record);
    }
    ComputeKindPlan(state, record);
  }
  ShowFavouritesTexts(state);
}

void RebuildFavourites(AppState& state) { RecomputeAllAndShowFavourites(state); }

void RefreshAllPlans(AppState& state) {
  RebuildFavourites(state);
  if (state.SendFlags().auto_send != 1) return;
  std::function<void()> hook;
  {
    std::lock_guard lock(HookMutex());
    hook = AutoSendHook();
  }
  if (hook) hook();
}

void SetAutoSendHook(std::function<void()> hook) {
  std::lock_guard lock(HookMutex());
  AutoSendHook() = std::move(hook);
}

bool PostRefreshAllPlansThread(JobRunner& runner, AppState& state) {
  return runner.PostWorker("RefreshAllPlansThread", [&state](const CancelToken&) { RefreshAllPlans(state); });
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
  const int count = db.DbRecordCount();
  if (count >= 0 && count < record) return false;
  if (!db.DbGoTo(record)) return false;
  const PlanSettings plan = state.Plan(record);
  const FieldWrite writes[] = {
      {"期数", FieldValue{static_cast<std::int64_t>(plan.period_index)}},
      {"码数", FieldValue{static_cast<std::int64_t>(plan.code_index)}},
      {"应用的公式", FieldValue{plan.applied_formula}},
  };
  return db.DbWriteFields(writes);
}

void LoadStoredPlanSettingsAtStart(AppState& state, SettingsRecords& db) {
  for (int record = 1; record <= kPlanKindCount; ++record) {
    if (!db.DbGoTo(record)) return;  // no database open: the starting settings stay
    ReadPeriods(state, db, record);
    ReadCodes(state, db, record);
    ReadFormula(state, db, record);
  }
}

SettingsStartReport OpenSettingsDatabaseAndLoadPlans(AppState& state, SettingsDatabase& database,
                                                     const std::string& folder, const std::string& password) {
  SettingsStartReport report = OpenSettingsDatabaseAtStart(database, folder, password);
  LoadStoredPlanSettingsAtStart(state, database);
  return report;
}

}  // namespace lq
