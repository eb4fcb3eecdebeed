// The formula search through its windows: the progress window over a real settings database
// file, the stop question answered through the message-box seam, the best-formula window's
// rows and its apply, and the 45 search buttons of the main window.
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/settings/settings_start.h"
#include "search_fixture.h"
#include "ui/search/best_formula_window.h"
#include "ui/search/formula_search_run.h"
#include "ui/search/search_progress_window.h"
#include "ui_main/window_fixture.h"

namespace lq::ui {
namespace {

using test::U;

struct Applied {
  std::string kind;
  std::string formula;
};

class SearchWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  SettingsDatabase database_;
  test::WindowFixture fx_;
  std::vector<Applied> applied_;

  FormulaSearchServices Services(bool watch_main = false) {
    FormulaSearchServices s;
    s.state = fx_.state.get();
    s.runner = fx_.runner.get();
    s.library = &database_;
    s.apply = [this](const std::string& kind, const std::string& formula) {
      applied_.push_back({kind, formula});
    };
    if (watch_main) s.main_window = fx_.window.data();
    return s;
  }
  void SetCount(const std::string& text) {
    SettingsMirrors m = fx_.state->Mirrors();
    m.formula_count = text;
    fx_.state->SetMirrors(m);
  }
  static void CloseSearchWindows() {
    for (QWidget* w : {static_cast<QWidget*>(CurrentSearchProgressWindow()),
                       static_cast<QWidget*>(CurrentBestFormulaWindow())})
      if (w) w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  SearchRunOutcome Search(const char* kind) {
    CancelToken cancel;
    return RunFormulaSearch(*FindPlanKindByName(kind), Services(), cancel);
  }
  // The progress window's counter; empty when no progress window is open.
  static QString Counter() {
    SearchProgressWindow* w = CurrentSearchProgressWindow();
    if (w == nullptr) return QString();
    auto* counter = w->findChild<QLabel*>(QStringLiteral("透明标签3"));
    return counter ? counter->text() : QString();
  }
  // The window's own closing timer runs whenever the test hands it on: until then a search
  // that outlasts one tick on a slow machine still finds its window open afterwards.
  class ProgressTimerHold : public QObject {
   public:
    ProgressTimerHold() { qApp->installEventFilter(this); }
    ~ProgressTimerHold() override { Release(); }
    ProgressTimerHold(const ProgressTimerHold&) = delete;
    ProgressTimerHold& operator=(const ProgressTimerHold&) = delete;
    // Lets the open window's timer run again (at once, so the test need not wait a tick).
    void Release() {
      qApp->removeEventFilter(this);
      if (SearchProgressWindow* w = CurrentSearchProgressWindow())
        if (auto* timer = w->findChild<QTimer*>(QStringLiteral("时钟1")); timer && held_) timer->start(0);
      held_ = false;
    }

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && qobject_cast<SearchProgressWindow*>(watched))
        if (auto* timer = watched->findChild<QTimer*>(QStringLiteral("时钟1"))) {
          timer->stop();
          held_ = true;
        }
      return false;
    }

   private:
    bool held_ = false;
  };

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const SettingsStartReport report =
        OpenSettingsDatabaseAtStart(database_, dir_.path().toStdString(), "mzk");
    QVERIFY2(report.problem.empty(), report.problem.c_str());
    QVERIFY(database_.DbRecordCount() >= 500);
  }
  void init() {
    fx_.Open();
    applied_.clear();
    lq::test::FillDraws(*fx_.state, 60);
    for (int record = 1; record <= kPlanKindCount; ++record) fx_.state->SetAccuracyIndex(record, 0);
  }
  void cleanup() {
    CloseSearchWindows();
    fx_.Close();
  }

  // The run with its window: the counter ends at the count, the bar at n, the formula line
  // shows the last formula, and the window closes itself at a timer tick.
  void CounterAndClosing_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("last_counter");
    QTest::addColumn<int>("bar");
    QTest::newRow("7") << U("7") << U("7/7") << 7;
    QTest::newRow("50") << U("50") << U("50/50") << 50;
    QTest::newRow("500") << U("500") << U("500/500") << 500;
    QTest::newRow("0500") << U("0500") << U("0500/0500") << 500;
  }
  void CounterAndClosing() {
    QFETCH(QString, count);
    QFETCH(QString, last_counter);
    QFETCH(int, bar);
    SetCount(count.toStdString());
    ProgressTimerHold hold;
    const SearchRunOutcome outcome = Search("个位定位");
    QCOMPARE(outcome.formulas_tried, static_cast<long long>(bar));
    SearchProgressWindow* w = CurrentSearchProgressWindow();
    QVERIFY(w != nullptr);
    QCOMPARE(w->windowTitle(), U("公式搜索"));
    QCOMPARE(Counter(), last_counter);
    auto* progress = w->findChild<QProgressBar*>(QStringLiteral("进度条1"));
    QCOMPARE(progress->value(), bar);
    QCOMPARE(progress->maximum(), bar);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("透明标签2"))->text(),
             QString::fromStdString(database_.ReadText(bar, "公式")));
    hold.Release();
    QTRY_VERIFY_WITH_TIMEOUT(CurrentSearchProgressWindow() == nullptr, 30000);
    QCOMPARE(fx_.state->SearchStopFlag(), 0);
    QVERIFY(CurrentBestFormulaWindow() != nullptr);
  }

  // "取消" during the run: No goes on to the end with the same result; Yes stops after the
  // formula whose message step asked.
  void StopQuestion() {
    SetCount("40");
    Search("十位定位");
    const std::string full = fx_.state->Search().result;
    QVERIFY(!full.empty());
    CloseSearchWindows();

    MessageBoxSeam::ClearShown();
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    QTimer::singleShot(
        0, [] { CurrentSearchProgressWindow()->findChild<QPushButton*>(QStringLiteral("按钮1"))->click(); });
    SearchRunOutcome outcome = Search("十位定位");
    QCOMPARE(outcome.formulas_tried, 40LL);
    QCOMPARE(fx_.state->Search().result, full);
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("您确定停止搜索吗！"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, U("计划搜索"));
    CloseSearchWindows();

    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    QTimer::singleShot(
        0, [] { CurrentSearchProgressWindow()->findChild<QPushButton*>(QStringLiteral("按钮1"))->click(); });
    outcome = Search("十位定位");
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.formulas_tried, 1LL);
    QCOMPARE(fx_.state->SearchStopFlag(), 1);
    const std::string first_line = full.substr(0, full.find("\r\n") + 2);
    const std::string formula1 = database_.ReadText(1, "公式");
    QCOMPARE(fx_.state->Search().result,
             first_line.rfind(formula1 + " ", 0) == 0 ? first_line : std::string());
    QTRY_VERIFY_WITH_TIMEOUT(CurrentSearchProgressWindow() == nullptr, 30000);
    QVERIFY(CurrentBestFormulaWindow() != nullptr);
  }

  // The title-bar close asks the same question.
  void TitleBarCloseAsks() {
    SetCount("30");
    MessageBoxSeam::ClearShown();
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    int step = 0;
    QString closed_at;  // the counter at the last close: one close per formula shown
    QTimer* closer = new QTimer(this);
    connect(closer, &QTimer::timeout, [&step, &closed_at, closer] {
      if (SearchProgressWindow* w = CurrentSearchProgressWindow(); w && step < 2) {
        // A 0 ms timer may run more than once in one pass of the event loop (with other
        // timers due): close once per formula, as a user's clicks are.
        if (Counter() == closed_at) return;
        closed_at = Counter();
        ++step;
        w->close();
      } else {
        closer->stop();
      }
    });
    closer->start(0);
    const SearchRunOutcome outcome = Search("五星定位");
    delete closer;
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.formulas_tried, 2LL);  // No after formula 1, Yes after formula 2
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{2});
  }

  // The best-formula window lists the result's rows; a row chosen applies its formula to the
  // kind whose search filled the list. A second search refills it and starts empty.
  void BestFormulaRowsAndApply() {
    SetCount("20");
    Search("百位定位");
    const std::vector<SearchResultRow> rows = ParseSearchResult(fx_.state->Search().result);
    QVERIFY(rows.size() >= 2);
    BestFormulaWindow* best = CurrentBestFormulaWindow();
    QVERIFY(best != nullptr);
    QCOMPARE(best->windowTitle(), U("      当前最佳公式"));
    QTableWidget* table = best->findChild<QTableWidget*>(QStringLiteral("公式表"));
    QCOMPARE(table->rowCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
      const SearchResultRow& row = rows[static_cast<std::size_t>(r)];
      QCOMPARE(table->item(r, 0)->text(), QString::fromStdString(row.formula));
      QCOMPARE(table->item(r, 1)->text(), QString::fromStdString(row.periods));
      QCOMPARE(table->item(r, 2)->text(), QString::fromStdString(row.codes));
      QCOMPARE(table->item(r, 3)->text(), QString::fromStdString(row.accuracy));
    }
    QVERIFY(applied_.empty());  // filling applies nothing
    best->show();
    QVERIFY(QTest::qWaitForWindowExposed(best));
    const QRect cell = table->visualItemRect(table->item(1, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(applied_.size(), std::size_t{1});
    QCOMPARE(applied_[0].kind, std::string("百位定位"));
    QCOMPARE(applied_[0].formula, rows[1].formula);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(applied_.size(), std::size_t{1});  // the current row again applies nothing

    // A second search (here one trying nothing) clears the first one's result and refills
    // the open window; a later pick goes to the new kind.
    SetCount("0");
    Search("千位单双");
    QCOMPARE(fx_.state->Search().result, std::string());
    QCOMPARE(fx_.state->Search().searched_plan_kind, std::string("千位单双"));
    QCOMPARE(CurrentBestFormulaWindow(), best);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(best->Kind(), std::string("千位单双"));
  }

  // Every search button of the main window runs a search of its own kind.
  void FortyFiveSearchButtons() {
    SetCount("2");
    fx_.window->SetKindHandlers(KindHandlers{MakeSearchButtonHandler(Services(true))});
    ProgressTimerHold hold;
    for (const PlanKindInfo& kind : PlanKinds()) {
      auto* button = fx_.Find<QPushButton>(QString::fromStdString(ControlName("按钮_搜索公式_", kind)));
      QVERIFY(button != nullptr);
      button->click();  // the runner is idle: the search runs before click() returns
      QCOMPARE(fx_.state->Search().searched_plan_kind, std::string(kind.name));
      QVERIFY(CurrentBestFormulaWindow() != nullptr);
      QCOMPARE(CurrentBestFormulaWindow()->Kind(), std::string(kind.name));
      QVERIFY(CurrentSearchProgressWindow() != nullptr);
      QCOMPARE(Counter(), U("2/2"));
    }
    hold.Release();
    QTRY_VERIFY_WITH_TIMEOUT(CurrentSearchProgressWindow() == nullptr, 30000);
  }

  // A 搜索 pressed during a search starts nothing: the running search goes on to its end and
  // its progress window, owned by the main window and centred over it, comes to the front.
  void SecondSearchStartsNothing() {
    SetCount("30");
    fx_.window->SetKindHandlers(KindHandlers{MakeSearchButtonHandler(Services(true))});
    bool clicked = false;
    QWidget* owner = nullptr;
    int off_centre = -1;
    QTimer::singleShot(0, [&] {
      clicked = true;
      if (SearchProgressWindow* progress = CurrentSearchProgressWindow()) {
        owner = progress->parentWidget();
        off_centre = (progress->geometry().center() - fx_.window->geometry().center()).manhattanLength();
      }
      fx_.Find<QPushButton>(U("按钮_搜索公式_万位定位"))->click();
      // Still the first search, and no second one was queued.
      QCOMPARE(fx_.state->Search().searched_plan_kind, std::string("个位大小"));
      QCOMPARE(fx_.runner->WaitingCount(), std::size_t{0});
    });
    fx_.Find<QPushButton>(U("按钮_搜索公式_个位大小"))->click();
    QVERIFY(clicked);
    QCOMPARE(owner, static_cast<QWidget*>(fx_.window.data()));
    QVERIFY(off_centre >= 0 && off_centre <= 4);
    QTRY_VERIFY(!fx_.runner->IsRunningJob());
    QCOMPARE(fx_.state->Search().searched_plan_kind, std::string("个位大小"));
    QCOMPARE(CurrentBestFormulaWindow()->Kind(), std::string("个位大小"));
    // Once the search has ended, 搜索 starts a new one.
    fx_.Find<QPushButton>(U("按钮_搜索公式_万位定位"))->click();
    QTRY_COMPARE(fx_.state->Search().searched_plan_kind, std::string("万位定位"));
  }

  // Closing the main window during a search ends the search: no best-formula window, the
  // progress window goes, nothing of the closed window is touched.
  void MainWindowClosedDuringSearch() {
    SetCount("200");
    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);  // "您确定关闭程序？"
    QTimer::singleShot(0, [this] { fx_.window->close(); });
    CancelToken cancel;
    const SearchRunOutcome outcome =
        RunFormulaSearch(*FindPlanKindByName("个位定位"), Services(true), cancel);
    QVERIFY(outcome.main_window_gone);
    QCOMPARE(outcome.formulas_tried, 1LL);
    QVERIFY(CurrentBestFormulaWindow() == nullptr);
    QTRY_VERIFY(CurrentSearchProgressWindow() == nullptr);
  }
};

}  // namespace
}  // namespace lq::ui

LQ_WINDOW_TEST_MAIN(lq::ui::SearchWindowTest)
#include "search_window_test.moc"
