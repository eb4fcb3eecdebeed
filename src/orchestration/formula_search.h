#pragma once
// The run of a formula search, one routine for every plan kind: the library formulas are
// tried one after another against the kind's settings as they stand, each one shown in the
// progress window, scored, listed when it reaches the threshold, and followed by one step of
// window messages. Formulas are scored ahead on worker threads over the cores; what the user
// changes at a message step (the kind's combo boxes, the stop) applies from the next formula
// on, so the result is that of the one-at-a-time run.
#include <optional>
#include <string>

#include "core/jobs/job_runner.h"
#include "core/kinds/plan_kind.h"
#include "core/settings/settings_records.h"
#include "core/state/app_state.h"
#include "plans/score_formula.h"

namespace lq {

// What the run needs from the windows.
class SearchHost {
 public:
  virtual ~SearchHost() = default;
  // Before formula f: the bar's position, the counter for f over `count_text`, the formula.
  virtual void ShowFormula(long long f, const std::string& count_text, const std::string& formula) = 0;
  // Lets the waiting window messages run once. False when the run must end at once (the
  // main window has gone).
  virtual bool ProcessEvents() = 0;
  // The run tried no formula and closes the progress window itself.
  virtual void CloseProgress() = 0;
  // The end of the run: the best-formula window lists `result` for the kind.
  virtual void ShowBestFormulas(const std::string& result, const std::string& kind_name) = 0;
};

// Marks the start of a search in the state: the searched kind is this one, the stop flag is
// cleared and the result is empty.
void BeginSearch(AppState& state, const PlanKindInfo& kind);

// The kind's three combo boxes as the scoring reads them.
ScoreSettings KindScoreSettings(const PlanSettings& plan);

// Library formula f (field 公式 of record f; a number past the last record reads the last).
// nullopt when it cannot be read: no database open, or the field holds no text but a number.
// A field holding nothing reads as the empty formula.
std::optional<std::string> ReadLibraryFormula(SettingsRecords& library, long long f);

struct SearchRunOptions {
  unsigned threads = 0;  // scoring workers (0 = one per core)
  int chunk = 0;         // formulas read and scored ahead (0 = eight per worker; 1 = one at a time)
};

struct SearchRunOutcome {
  long long formulas_tried = 0;
  bool stopped = false;           // the stop flag (or the runner's cancel) ended the run
  bool main_window_gone = false;  // a message step reported the main window closed
  bool best_window_opened = false;
};

// SearchFormulas for `kind`, after BeginSearch and the progress window's opening. Reads the
// draw list, StartPeriod, the 公式数 mirror and the kind's settings from `state`.
SearchRunOutcome SearchFormulas(const PlanKindInfo& kind, AppState& state, SettingsRecords& library,
                                SearchHost& host, const CancelToken& cancel,
                                const SearchRunOptions& options = {});

}  // namespace lq
