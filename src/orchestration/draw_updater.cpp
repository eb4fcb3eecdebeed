#include "orchestration/draw_updater.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/draws/draw_sources.h"
#include "core/draws/draw_update.h"

namespace lq {

DrawSourceTexts FetchDrawSources(const ProgramSettings& settings) {
  DrawSourceTexts texts;
  texts.chart_page = FetchDrawsFromChartPage(settings.chart_page_host);
  texts.chart_data = FetchDrawsFromChartData(settings.chart_data_host);
  return texts;
}

DrawUpdateOutcome UpdateDraws(AppState& state, const DrawSourceTexts& sources, const NewDrawActions& actions,
                              const CancelToken& cancel) {
  DrawUpdateOutcome outcome;
  std::string newest_number;
  state.Write(kChangeDraws | kChangeStatus | kChangePeriods, [&](StateData& d) {
    outcome.inserted = InsertNewerDraws(d.draws, sources.chart_page);
    outcome.inserted += InsertNewerDraws(d.draws, sources.chart_data);
    const NewDrawCheck check = CheckNewestDraw(d.draws, d.last_seen_period, d.start_period);
    d.status_period = check.status_period;
    d.status_number = check.status_number;
    outcome.new_draw = check.is_new;
    newest_number = d.draws.Number(0);
  });
  // 语音 only silences the voice: a new draw always reloads the settings and recomputes
  // every plan, as the status bar promises.
  if (outcome.new_draw && !cancel.IsCancelled()) {
    outcome.chain_ran = true;
    if (state.AnnounceDraws() && actions.announce && !newest_number.empty()) actions.announce(newest_number);
    if (actions.load_plan_settings) actions.load_plan_settings(cancel);
    if (actions.start_refresh_all) actions.start_refresh_all();
  }
  state.SetUpdateTimerMs(kDrawUpdateIntervalMs);
  return outcome;
}

struct DrawUpdater::Impl : std::enable_shared_from_this<DrawUpdater::Impl> {
  AppState& state;
  JobRunner& runner;
  FetchSources fetch;
  NewDrawActions actions;

  mutable std::mutex mutex;
  mutable std::condition_variable cv;
  bool busy = false;       // an update is fetching, queued or running
  bool again = false;      // a trigger came while one ran
  bool fetch_due = false;  // the fetch thread has work
  bool stopping = false;
  int finished = 0;
  std::thread thread;

  Impl(AppState& s, JobRunner& r, FetchSources f, NewDrawActions a)
      : state(s), runner(r), fetch(std::move(f)), actions(std::move(a)) {}

  void FetchLoop() {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return stopping || fetch_due; });
        if (stopping) return;
        fetch_due = false;
      }
      DrawSourceTexts texts;
      try {
        if (fetch) texts = fetch();
      } catch (...) {
        texts = {};  // a failing source gives no lines
      }
      std::lock_guard lock(mutex);
      if (stopping) return;
      const bool posted = runner.PostWorker(
          "开奖更新", [self = shared_from_this(), texts = std::move(texts)](const CancelToken& cancel) {
            struct EndOfUpdate {
              Impl* impl;
              ~EndOfUpdate() { impl->JobEnded(); }
            } end{self.get()};
            UpdateDraws(self->state, texts, self->actions, cancel);
          });
      if (!posted) {
        busy = false;  // the runner has shut down: no update will run again
        again = false;
        cv.notify_all();
      }
    }
  }

  void JobEnded() {
    bool restart = false;
    {
      std::lock_guard lock(mutex);
      ++finished;
      if (again && !stopping) {
        again = false;
        fetch_due = true;
        restart = true;
      } else {
        busy = false;
        again = false;
      }
    }
    cv.notify_all();
    if (restart) state.SetUpdateTimerMs(0);
  }

  void Start() {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      if (busy) {
        again = true;
        return;
      }
      busy = true;
      fetch_due = true;
    }
    state.SetUpdateTimerMs(0);
    cv.notify_all();
  }
};

DrawUpdater::DrawUpdater(AppState& state, JobRunner& runner, FetchSources fetch, NewDrawActions actions)
    : impl_(std::make_shared<Impl>(state, runner, std::move(fetch), std::move(actions))) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->FetchLoop(); });
}

DrawUpdater::~DrawUpdater() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void DrawUpdater::Start() { impl_->Start(); }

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
