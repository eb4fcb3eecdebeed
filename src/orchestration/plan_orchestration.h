#pragma once
// Bringing the 45 plans up to date as a whole: loading every kind's stored settings with its
// plan, recomputing all plans, rebuilding the favourites texts, and the per-kind steps the
// windows start (one plan, the save of a kind, a formula chosen from the best-formula list).
// Every routine works on the shared state; none keeps state of its own.
#include <functional>
#include <string>

#include "core/jobs/job_runner.h"
#include "core/settings/settings_records.h"
#include "core/settings/settings_start.h"
#include "core/state/app_state.h"

namespace lq {

// One kind's plan (record 1..45) from the state: draws, StartPeriod, its AppliedFormula, its
// combo selections, the mirrors' words, its group label, 群发数量 and its favourites tick.
// Writes the plan box text back (unless a precondition failed) and appends the kind's block
// to its growing favourites text (not to the shown favourites boxes).
void ComputeKindPlan(AppState& state, int record);

// Reads records 1..45 in order, storing each field right after it is read and computing each
// record's plan right after the record; writes the three favourites boxes at the end.
void LoadPlanSettings(AppState& state, SettingsRecords& db);

// The group send that RefreshAllPlans ends with when the send flag `auto_send` is 1.
class AutoSend {
 public:
  virtual ~AutoSend() = default;
  virtual void Send() = 0;
};

// Recomputes every plan in the fixed order (records 1-15, 45, 16-44), writes the three
// favourites boxes, then sends through `auto_send` (when given) when the send flag
// `auto_send` is 1.
void RefreshAllPlans(AppState& state, AutoSend* auto_send);

// RefreshAllPlans without the automatic send.
void RebuildFavourites(AppState& state);

// RefreshAllPlans / RebuildFavourites as worker jobs of the runner. False when the runner no
// longer takes jobs. `auto_send` must outlive the job.
bool PostRefreshAllPlansThread(JobRunner& runner, AppState& state, AutoSend* auto_send);
bool PostRebuildFavouritesThread(JobRunner& runner, AppState& state);

// The kind named `kind_name` gets `formula` as its AppliedFormula and its plan is computed at
// once. Nothing is saved. An unknown name changes nothing.
void ApplyBestFormula(AppState& state, const std::string& kind_name, const std::string& formula);

// The save of a kind: 期数, 码数 and 应用的公式 of record `record` in one transaction. Writes
// nothing into another kind's record: when the database holds fewer records than `record`,
// nothing is written and the result is false. True only when all three fields were stored.
bool SavePlanSettings(AppState& state, SettingsRecords& db, int record);

// At start, when the database opens: every kind's stored 期数, 码数 and applied formula go
// into the state. No plan is computed.
void LoadStoredPlanSettingsAtStart(AppState& state, SettingsRecords& db);

// The database opening at start-up followed by LoadStoredPlanSettingsAtStart.
SettingsStartReport OpenSettingsDatabaseAndLoadPlans(AppState& state, SettingsDatabase& database,
                                                     const std::string& folder, const std::string& password);

}  // namespace lq
