#pragma once
// The draw update: the two web sources read by a task (they touch no shared state), then one job of the
// runner that inserts the newer draws, shows the newest in the status bar and, on a draw not acted on yet,
// runs the new-draw chain. The update timer is stopped while an update runs and set to 15 seconds at its end,
// also when the update's fetch could not start (its next tick tries again).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/draws/draw_source_report.h"
#include "core/jobs/job_runner.h"
#include "core/jobs/task_runner.h"
#include "core/settings/program_settings.h"
#include "core/state/app_state.h"

namespace lq {

inline constexpr int kDrawUpdateIntervalMs = 15000;

// What the two sources gave: lines "period number\r\n", "" for a source that failed, and
// what became of asking each.
struct DrawSourceTexts {
  std::string chart_page;  // source 1
  std::string chart_data;  // source 2
  SourceReport chart_page_report;
  SourceReport chart_data_report;
};

// Source 1 (the chart page) then source 2 (the chart data) of the two hosts. Once `cancel` is
// set no further request starts and the texts are empty.
DrawSourceTexts FetchDrawSources(const std::string& chart_page_host, const std::string& chart_data_host,
                                 const CancelToken& cancel);
// The same for the settings' two hosts.
DrawSourceTexts FetchDrawSources(const ProgramSettings& settings, const CancelToken& cancel);

// The new-draw chain, run on every new draw in this order; the announcement only while
// 选择框_报号 is ticked.
class NewDrawChain {
 public:
  virtual ~NewDrawChain() = default;
  // AnnounceLatestDraw: schedules the clips and returns at once.
  virtual void Announce(const std::string& newest_number) = 0;
  // Told of every new draw after the first update of the run (which only fills the list), first
  // of all and whether draws are announced or not.
  virtual void NewDraw(const std::string& /*period*/, const std::string& /*number*/) {}
  // LoadPlanSettings, on the update's own thread.
  virtual void LoadPlanSettings(const CancelToken& cancel) = 0;
  // Starts RefreshAllPlansThread (queued after the update; not waited for).
  virtual void StartRefreshAll() = 0;
};

struct DrawUpdateOutcome {
  int inserted = 0;        // rows inserted from both sources
  bool new_draw = false;   // row 0 held a period newer than LastSeenPeriod
  bool chain_ran = false;  // the announcement, settings load and refresh were started
};

// UpdateDraws after the two fetches: source 1's lines, then source 2's, each compared with
// row 0 as it stands then; the status bar's period and number; the new-draw test and StartPeriod from
// row 15; the chain (its announcement only while draws are announced); the timer back to
// 15 seconds. Without a chain a new draw starts nothing.
DrawUpdateOutcome UpdateDraws(AppState& state, const DrawSourceTexts& sources, NewDrawChain* chain,
                              const CancelToken& cancel);

// Starts draw updates one at a time. A trigger while an update runs is not
// lost: it waits, and one more update starts as soon as the running one has ended (several
// such triggers make one update).
class DrawUpdater {
 public:
  using FetchSources = std::function<DrawSourceTexts(const CancelToken&)>;

  // `state`, `runner`, `tasks` and `chain` must outlive the updater and the runner's jobs. The
  // fetch runs as a task of `tasks`.
  DrawUpdater(AppState& state, JobRunner& runner, TaskRunner& tasks, FetchSources fetch, NewDrawChain& chain);
  ~DrawUpdater();  // Stop, then waits for the fetch in progress; posts nothing afterwards
  DrawUpdater(const DrawUpdater&) = delete;
  DrawUpdater& operator=(const DrawUpdater&) = delete;

  // Any thread: stops the update timer and starts an update (or marks one to follow).
  void Start();
  // Any thread: no update starts any more, and the fetch in progress is cancelled (an update
  // whose fetch was cancelled posts no job). Returns at once.
  void Stop();
  // True from Start until the update's job has ended and no further update is due.
  bool Busy() const;
  // Waits until no update runs; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout) const;
  int UpdatesRun() const;  // updates whose job has ended

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lq
