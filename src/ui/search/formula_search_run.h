#pragma once
// The search buttons of the 45 plan kinds: each click becomes a main-thread job of the runner
// that records the kind, opens the progress window and runs the search with window messages
// between formulas. A click while a search is queued or running starts nothing and brings
// the progress window to the front.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/jobs/job_runner.h"
#include "core/kinds/plan_kind.h"
#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "orchestration/formula_search.h"
#include "ui/search/best_formula_window.h"

namespace lq::ui {

struct FormulaSearchServices {
  AppState* state = nullptr;
  JobRunner* runner = nullptr;
  SettingsRecords* library = nullptr;  // the settings database (field 公式 of records 1..n)
  ApplyFormula apply;                  // a row chosen in the best-formula window
  // The search ends at its next message step once this window has closed; null: not watched.
  QPointer<QWidget> main_window;
  SearchRunOptions options;
};

// BeginSearch, the progress window and SearchFormulas, now, on the main thread (inside a runner
// job).
SearchRunOutcome RunFormulaSearch(const PlanKindInfo& kind, const FormulaSearchServices& services,
                                  const CancelToken& cancel);

// 按钮_搜索公式_<kind> of every kind: queues RunFormulaSearch as a main-thread job.
std::function<void(const PlanKindInfo&)> MakeSearchButtonHandler(FormulaSearchServices services);

}  // namespace lq::ui
