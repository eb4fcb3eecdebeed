/*
 * Binds the per-kind save, refresh, period, code and favourites handlers to jobs posted on the
 * window's runner. Save writes the kind's settings record and then reports the outcome in a
 * message box. Refresh and the two count selections recompute the kind's plan, and the favourites
 * tick posts a rebuild of the favourites. BindPlanKindHandlers reads the window's handlers, fills
 * these families and writes them back, so the search family keeps whatever it had.
 */
#include "ui/main_window/kind_handlers.h"

#include <QPointer>
#include <QTimer>

#include "orchestration/plan_orchestration.h"
#include "ui/common/hand_back.h"
#include "ui/common/message_box.h"
#include "ui/main_window/main_window.h"

namespace lq::ui {

namespace {

// The kind's plan, as a job on the main thread.
void PostKindPlan(MainWindow& window, int record) {
  // The state is captured by reference and the record by value, so the state must outlive the job;
  // the cancel token is not consulted.
  AppState& state = window.State();
  window.Runner().PostMain("ComputePlan",
                           [&state, record](const CancelToken&) { ComputeKindPlan(state, record); });
}

}  // namespace

void SaveKindSettings(MainWindow& window, SettingsRecords& db, int record) {
  AppState& state = window.State();
  // The window can be destroyed before the job runs; the guard lets the save still happen but
  // skips the message box then.
  QPointer<MainWindow> guard(&window);
  window.Runner().PostMain("OnSavePlanSettings", [guard, &state, &db, record](const CancelToken&) {
    // Runs whether or not the window still exists, since state and db are captured by reference,
    // not through the window.
    const bool saved = SavePlanSettings(state, db, record);
    if (guard.isNull()) return;
    // The box is shown once the job has ended, so no other job waits on the user's answer.
    HandBack{guard.data()}([saved] {
      if (saved)
        ShowMessageBox(nullptr, QString::fromUtf8(kSaveSucceeded), QString::fromUtf8(kSaveCaption),
                       MessageIcon::Information);
      else
        ShowMessageBox(nullptr, QString::fromUtf8(kSaveFailed), QString::fromUtf8(kSaveCaption),
                       MessageIcon::Warning);
    });
  });
}

void FillPlanKindHandlers(KindHandlers& handlers, MainWindow& window, SettingsRecords& db) {
  // Plain pointers are captured, so each handler relies on the window and records outliving it.
  MainWindow* w = &window;
  SettingsRecords* records = &db;
  handlers.save = [w, records](const PlanKindInfo& kind) { SaveKindSettings(*w, *records, kind.record); };
  // One lambda serves refresh and both count selections, so all three recompute the same way.
  const auto recompute = [w](const PlanKindInfo& kind) { PostKindPlan(*w, kind.record); };
  handlers.refresh = recompute;
  handlers.periods_selected = recompute;
  handlers.codes_selected = recompute;
  // The kind is ignored: the rebuild takes only the runner and the state.
  handlers.favourite_clicked = [w](const PlanKindInfo&) {
    PostRebuildFavouritesThread(w->Runner(), w->State());
  };
}

void BindPlanKindHandlers(MainWindow& window, SettingsRecords& db) {
  // A copy, filled, then handed back whole, so families bound elsewhere survive.
  KindHandlers handlers = window.GetKindHandlers();
  FillPlanKindHandlers(handlers, window, db);
  window.SetKindHandlers(std::move(handlers));
}

}  // namespace lq::ui
