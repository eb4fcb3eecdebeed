/*
 * Turns a search-button click into a main-thread runner job that starts the search state, opens
 * the progress window and runs SearchFormulas. WindowSearchHost routes the search's callbacks to
 * windows: progress to the progress window, event pumping between formulas, and the result to the
 * best-formula window. A flag shared by the handler stops a second click from queueing another
 * search until the job's Done guard clears it.
 */
#include "ui/search/formula_search_run.h"

#include <QCoreApplication>
#include <memory>

#include "ui/search/search_progress_window.h"

namespace lq::ui {

namespace {

class WindowSearchHost final : public SearchHost {
 public:
  WindowSearchHost(SearchProgressWindow* progress, const FormulaSearchServices& services)
      : progress_(progress), services_(services), watch_main_(!services.main_window.isNull()) {}

  void ShowFormula(long long f, const std::string& count_text, const std::string& formula) override {
    if (progress_) progress_->ShowFormula(f, count_text, formula);
  }

  // Pumping events keeps the windows responsive during the long main-thread search; false tells
  // the search to stop once a watched main window is destroyed or hidden.
  bool ProcessEvents() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!watch_main_) return true;
    const QPointer<QWidget>& main = services_.main_window;
    return !main.isNull() && main->isVisible();
  }

  void CloseProgress() override {
    if (progress_) progress_->CloseWithoutQuestion();
  }

  void ShowBestFormulas(const std::string& result, const std::string& kind_name) override {
    OpenBestFormulaWindow(result, kind_name, services_.apply, services_.main_window.data());
  }

 private:
  // QPointer, so a progress window that has already closed and deleted itself reads as null and is
  // skipped.
  QPointer<SearchProgressWindow> progress_;
  const FormulaSearchServices& services_;
  bool watch_main_;
};

}  // namespace

SearchRunOutcome RunFormulaSearch(const PlanKindInfo& kind, const FormulaSearchServices& services,
                                  const CancelToken& cancel) {
  AppState& state = *services.state;
  BeginSearch(state, kind);
  SearchProgressWindow* progress = OpenSearchProgressWindow(
      state.Mirrors().formula_count, [s = &state] { s->SetSearchStopFlag(1); }, services.main_window.data());
  WindowSearchHost host(progress, services);
  return SearchFormulas(kind, state, *services.library, host, cancel, services.options);
}

std::function<void(const PlanKindInfo&)> MakeSearchButtonHandler(FormulaSearchServices services) {
  // Main thread only: a search is queued or running.
  auto searching = std::make_shared<bool>(false);
  return [services = std::move(services), searching](const PlanKindInfo& kind) {
    if (*searching) {
      // One search at a time: a second 搜索 starts nothing and shows the running one.
      RaiseSearchProgressWindow();
      return;
    }
    *searching = true;
    services.runner->PostMain("公式搜索", [services, &kind, searching](const CancelToken& cancel) {
      // Clears the shared flag in its destructor, so the flag also resets when RunFormulaSearch
      // leaves by an exception.
      struct Done {
        std::shared_ptr<bool> flag;
        ~Done() { *flag = false; }
      } done{searching};
      RunFormulaSearch(kind, services, cancel);
    });
  };
}

}  // namespace lq::ui
