#include "orchestration/draw_updater.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/draws/draw_sources.h"
#include "core/draws/draw_update.h"
#include "core/jobs/failure_report.h"

namespace lq {

DrawSourceTexts FetchDrawSources(const std::string& chart_page_host, const std::string& chart_data_host,
                                 const CancelToken& cancel) {
  DrawSourceTexts texts;
  texts.chart_page = FetchDrawsFromChartPage(chart_page_host, &cancel, {}, &texts.chart_page_report);
  if (cancel.IsCancelled()) return {};
  texts.chart_data = FetchDrawsFromChartData(chart_data_host, &cancel, &texts.chart_data_report);
  return texts;
}

DrawSourceTexts FetchDrawSources(const ProgramSettings& settings, const CancelToken& cancel) {
  return FetchDrawSources(settings.chart_page_host, settings.chart_data_host, cancel);
}

DrawUpdateOutcome UpdateDraws(AppState& state, const DrawSourceTexts& sources, NewDrawChain* chain,
                              const CancelToken& cancel) {
  DrawUpdateOutcome outcome;
  std::string newest_number;
  std::string newest_period;
  bool first_of_run = false;  // nothing acted on yet: the list is being filled
  // The new rows are gathered and the longer list is built without the lock, from a copy of
  // the list (which shares its rows); the lock is held only to put that list in place. The
  // rows the state held before are freed with `before`, after the lock.
  DrawList before = state.Draws();
  std::string top = before.Period(0);
  std::vector<Draw> gathered;
  int inserted = GatherNewerDraws(top, sources.chart_page, gathered);
  inserted += GatherNewerDraws(top, sources.chart_data, gathered);
  DrawList after = before;
  after.PutOnTop(std::move(gathered));
  state.Write(kChangeDraws | kChangeStatus | kChangePeriods, [&](StateData& d) {
    if (d.draws.SameRevision(before)) {
      d.draws = std::move(after);
      outcome.inserted = inserted;
    } else {
      // The list changed meanwhile: the same pass over the list as it stands now.
      outcome.inserted = InsertNewerDraws(d.draws, sources.chart_page);
      outcome.inserted += InsertNewerDraws(d.draws, sources.chart_data);
    }
    first_of_run = d.last_seen_period.empty();
    const NewDrawCheck check = CheckNewestDraw(d.draws, d.last_seen_period, d.start_period);
    d.status_period = check.status_period;
    d.status_number = check.status_number;
    outcome.new_draw = check.is_new;
    newest_number = d.draws.Number(0);
    newest_period = d.draws.Period(0);
  });
  before = DrawList();
  // 语音 only silences the voice: a new draw always reloads the settings and recomputes
  // every plan, as the status bar promises.
  if (outcome.new_draw && !cancel.IsCancelled()) {
    outcome.chain_ran = true;
    if (chain != nullptr) {
      if (!first_of_run) chain->NewDraw(newest_period, newest_number);
      if (state.AnnounceDraws() && !newest_number.empty()) chain->Announce(newest_number);
      chain->LoadPlanSettings(cancel);
      chain->StartRefreshAll();
    }
  }
  state.SetUpdateTimerMs(kDrawUpdateIntervalMs);
  return outcome;
}

struct DrawUpdater::Impl : std::enable_shared_from_this<DrawUpdater::Impl> {
  AppState& state;
  JobRunner& runner;
  TaskRunner& tasks;
  FetchSources fetch;
  NewDrawChain& chain;

  mutable std::mutex mutex;
  mutable std::condition_variable cv;
  bool busy = false;   // an update is fetching, queued or running
  bool again = false;  // a trigger came while one ran
  bool stopped = false;
  int finished = 0;
  TaskHandle fetching;  // the fetch of the update in progress

  Impl(AppState& s, JobRunner& r, TaskRunner& t, FetchSources f, NewDrawChain& c)
      : state(s), runner(r), tasks(t), fetch(std::move(f)), chain(c) {}

  // With the lock held and `busy` set: starts the fetch task of one update; false when it did
  // not start, and then FetchNotStarted must follow once the lock is released.
  bool StartFetchLocked() {
    fetching = tasks.Start(
        "开奖抓取", [self = shared_from_this()](const CancelToken& cancel) { self->FetchAndPost(cancel); });
    return fetching.Valid();
  }

  // Without the lock, `busy` still set: the fetch did not start. While the task runner takes
  // tasks the system had no thread to give (told on stderr): the update timer runs again, so
  // its next tick tries again. Once the runner has shut down no update runs again.
  void FetchNotStarted() {
    if (tasks.Accepting()) state.SetUpdateTimerMs(kDrawUpdateIntervalMs);
    std::lock_guard lock(mutex);
    EndLocked();
  }

  void EndLocked() {
    busy = false;
    again = false;
    cv.notify_all();
  }

  void FetchAndPost(const CancelToken& cancel) {
    DrawSourceTexts texts;
    try {
      if (fetch) texts = fetch(cancel);
    } catch (...) {
      ReportFailure("task", "开奖抓取", std::current_exception());
      texts = {};  // a failing source gives no lines
    }
    std::lock_guard lock(mutex);
    if (stopped || cancel.IsCancelled()) {
      EndLocked();
      return;
    }
    const bool posted = runner.PostWorker(
        "开奖更新", [self = shared_from_this(), texts = std::move(texts)](const CancelToken& job_cancel) {
          struct EndOfUpdate {
            Impl* impl;
            ~EndOfUpdate() { impl->JobEnded(); }
          } end{self.get()};
          UpdateDraws(self->state, texts, &self->chain, job_cancel);
        });
    if (!posted) EndLocked();  // the runner has shut down: no update will run again
  }

  void JobEnded() {
    bool restart = false;
    {
      std::lock_guard lock(mutex);
      ++finished;
      if (again && !stopped) {
        again = false;
        restart = true;
      } else {
        EndLocked();
      }
    }
    if (!restart) return;
    StartFetch();
  }

  void Start() {
    {
      std::lock_guard lock(mutex);
      if (stopped) return;
      if (busy) {
        again = true;
        return;
      }
      busy = true;
    }
    StartFetch();
  }

  // The timer stops while a fetch runs; a fetch that cannot start sets it going again.
  void StartFetch() {
    state.SetUpdateTimerMs(0);
    {
      std::lock_guard lock(mutex);
      if (stopped) {
        EndLocked();
        return;
      }
      if (StartFetchLocked()) return;
    }
    FetchNotStarted();
  }

  void Stop() {
    std::lock_guard lock(mutex);
    stopped = true;
    again = false;
    fetching.Cancel();
  }
};

DrawUpdater::DrawUpdater(AppState& state, JobRunner& runner, TaskRunner& tasks, FetchSources fetch,
                         NewDrawChain& chain)
    : impl_(std::make_shared<Impl>(state, runner, tasks, std::move(fetch), chain)) {}

DrawUpdater::~DrawUpdater() {
  Stop();
  TaskHandle fetching;
  {
    std::lock_guard lock(impl_->mutex);
    fetching = impl_->fetching;
  }
  while (!fetching.Wait(std::chrono::seconds(1))) {
  }
}

void DrawUpdater::Start() { impl_->Start(); }

void DrawUpdater::Stop() { impl_->Stop(); }

bool DrawUpdater::Busy() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->busy;
}

bool DrawUpdater::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->cv.wait_for(lock, timeout, [this] { return !impl_->busy; });
}

int DrawUpdater::UpdatesRun() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->finished;
}

}  // namespace lq
