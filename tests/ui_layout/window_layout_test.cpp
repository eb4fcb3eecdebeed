// Every window of the program, on every page, at its starting size and again after a run with
// the largest results: each visible control lies inside its parent's visible area, no two
// sibling controls cover one another, texts fit their controls, and no window changes size.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <functional>

#include "app/tool_windows.h"
#include "core/jobs/task_runner.h"
#include "core/settings/formula_library.h"
#include "core/settings/settings_database.h"
#include "core/settings/settings_start.h"
#include "layout_check.h"
#include "platform/memory_desktop.h"
#include "tools/twostar/conversion.h"
#include "ui/add_draw/add_draw_window.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/search/best_formula_window.h"
#include "ui/search/search_progress_window.h"
#include "ui/settings_window/draw_sources_window.h"
#include "ui/settings_window/settings_window.h"
#include "ui/update/update_download_window.h"
#include "ui_main/window_fixture.h"

using namespace lq;
using namespace lq::app;
using namespace lq::ui;
using namespace lq::ui::test;

namespace {

// The problems of `window` on every page, each line led by the page's path.
QStringList ProblemsOnEveryPage(QWidget* window, const QString& what) {
  // LayoutProblems serves as the check run on each combination of tab pages.
  return OnEveryPage(window, what, LayoutProblems);
}

// Each line ends in CRLF, the same line end used in the search result texts.
std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

// All 100 two-digit numbers from 00 to 99, zero-padded, each followed by a space; 7 becomes "07 ".
std::string AllTwoStar() {
  std::string text;
  for (int n = 0; n < 100; ++n) text += (n < 10 ? "0" : "") + std::to_string(n) + " ";
  return text;
}

// All 1000 three-digit numbers from 000 to 999, padded with leading zeros; 42 becomes "42" plus
// one zero, giving "042 ".
std::string AllThreeStar() {
  std::string text;
  for (int n = 0; n < 1000; ++n) {
    std::string digits = std::to_string(n);
    text += std::string(3 - digits.size(), '0') + digits + " ";
  }
  return text;
}

// Every problem is logged with qInfo so the full list appears in the test output, while the
// failure message gives only the count. QVERIFY2 returns from the enclosing function, so the macro
// belongs only in void test slots. The do/while(false) makes it a single statement.
#define LQ_CHECK_LAYOUT(window, what)                                                     \
  do {                                                                                    \
    const QStringList problems = ProblemsOnEveryPage(window, what);                       \
    for (const QString& problem : problems) qInfo("%s", qPrintable(problem));             \
    QVERIFY2(problems.isEmpty(),                                                          \
             qPrintable(QString::number(problems.size()) + QStringLiteral(" problems"))); \
  } while (false)

}  // namespace

class WindowLayoutTest : public QObject {
  Q_OBJECT

  WindowFixture f;
  // Holds the settings database for the test run.
  QTemporaryDir folder_;
  SettingsDatabase database_;
  // Given an in-memory window list and clipboard in init.
  std::unique_ptr<DesktopServices> desktop_;
  std::unique_ptr<TaskRunner> tasks_;  // the group-send window's tasks, joined after each test

  void ClickToolbar(const char* caption) { ClickToolbarButton(*f.window, caption); }

  template <class T = QWidget>
  static T* In(QWidget* window, const char* name) {
    return window->findChild<T*>(U(name));
  }

  // Rows are added newest first: for count 3 the periods are 180000003, 180000002, 180000001, with
  // numbers 10000 + n % 90000. The status period and number are then taken from row 0.
  void FillDraws(int count) {
    f.state->Write(kChangeDraws | kChangeStatus, [count](StateData& d) {
      for (int i = 0; i < count; ++i) {
        const int n = count - i;
        d.draws.MutableRows().push_back({std::to_string(180000000 + n), std::to_string(10000 + n % 90000)});
      }
      d.status_period = d.draws.Period(0);
      d.status_number = d.draws.Number(0);
    });
  }

 private slots:
  // Runs before every test slot: a fresh main window, a settings database in the temporary folder,
  // and tool windows wired to in-memory desktop services and a new task runner.
  void init() {
    f.Open();
    OpenSettingsDatabaseAtStart(database_, folder_.path().toStdString(), "mzk");
    desktop_ = std::make_unique<DesktopServices>();
    desktop_->windows = std::make_unique<platform::MemoryDesktop>();
    desktop_->clipboard = std::make_unique<platform::MemoryClipboard>();
    tasks_ = std::make_unique<TaskRunner>();
    InstallToolWindows(*f.window, database_, *desktop_, *tasks_);
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
  }

  // The window is closed first, then the task runner is released, which joins its tasks, and the
  // database is closed last.
  void cleanup() {
    f.Close();
    tasks_.reset();
    database_.DbClose();
  }

  // The window is checked at its starting size, filled with the largest contents, checked again,
  // and must keep its size.
  void mainWindowOnEveryPage() {
    const QSize start = f.window->size();
    LQ_CHECK_LAYOUT(f.window, U("主窗口"));
    // A full day of plans, a long draw list and every plan box full.
    FillDraws(10000);
    // Plan records are numbered from 1 through kPlanKindCount inclusive.
    for (int record = 1; record <= kPlanKindCount; ++record)
      f.state->SetPlanText(record, Lines(120, "180101001-180101003期:后三定位 [0123456789] 第3期 中了√"));
    for (int i = 0; i < kFavouritesCount; ++i)
      f.state->SetFavouritesShown(static_cast<FavouritesText>(i), Lines(200, "收藏夹 [0123456789]"));
    // The draw list fills after the state write, so the row count is waited for.
    QTRY_COMPARE(f.Find<DrawListView>(U("超级列表框"))->RowCount(), 10000);
    LQ_CHECK_LAYOUT(f.window, U("主窗口(运行后)"));
    QCOMPARE(f.window->size(), start);
  }

  void settingsWindow() {
    FillDraws(40);
    QTRY_COMPARE(f.Find<DrawListView>(U("超级列表框"))->RowCount(), 40);
    // Built on the same state, so the window sees the 40 draws written above.
    SettingsWindow w(*f.state, *f.runner, database_, nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize start = w.size();
    LQ_CHECK_LAYOUT(&w, U("系统设置"));
    QCOMPARE(In<QComboBox>(&w, "组合框1")->currentText(), U("180000010"));
    In<QPushButton>(&w, "按钮_保存设置")->click();
    // Saving runs as a job on the runner; the second check waits until that job has finished.
    QTRY_VERIFY(!f.runner->IsRunningJob());
    LQ_CHECK_LAYOUT(&w, U("系统设置(保存后)"));
    QCOMPARE(w.size(), start);
  }

  // The red line under a wrong site appears without taking room from the help text above.
  void drawSourcesWindowWithItsWarnings() {
    DrawSourcesContext context;
    context.settings_file = U("/home/zhangsan-workstation/.config/lqplan/lqycq.ini");
    DrawSourcesWindow w(context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LQ_CHECK_LAYOUT(&w, U("数据源设置"));
    In<QLineEdit>(&w, "编辑框_图表页网站")->setText(U("http://www.example.com/gaopin_cqssc/5xjbzs/"));
    // One bad address and one text containing a space, so both warning labels become visible.
    In<QLineEdit>(&w, "编辑框_图表数据网站")->setText(U("例子 网站"));
    QVERIFY(In<QLabel>(&w, "标签_图表页网站检查")->isVisible());
    QVERIFY(In<QLabel>(&w, "标签_图表数据网站检查")->isVisible());
    // Lets the layout make room for the two warning labels before the check runs.
    QCoreApplication::processEvents();
    LQ_CHECK_LAYOUT(&w, U("数据源设置(两行警告)"));
  }

  void addDrawWindow() {
    AddDrawServices services;
    services.state = f.state.get();
    services.runner = f.runner.get();
    services.announce = [](const std::string&) {};
    AddDrawWindow w(services);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LQ_CHECK_LAYOUT(&w, U("添加号码"));
  }

  void searchWindows() {
    // QPointer reads as null once the window is deleted.
    QPointer<SearchProgressWindow> progress = OpenSearchProgressWindow("10000", nullptr, f.window);
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    const QSize start = progress->size();
    LQ_CHECK_LAYOUT(progress, U("公式搜索"));
    progress->ShowFormula(9999, "10000", "(A+B)*(C-D)/(E+F)^G+H*J-L*M");
    LQ_CHECK_LAYOUT(progress, U("公式搜索(运行中)"));
    QCOMPARE(progress->size(), start);
    progress->CloseWithoutQuestion();

    QPointer<BestFormulaWindow> best = OpenBestFormulaWindow("", "个位定位", nullptr, f.window);
    QVERIFY(QTest::qWaitForWindowExposed(best));
    const QSize best_start = best->size();
    const QPoint best_place = best->pos();
    LQ_CHECK_LAYOUT(best, U("当前最佳公式"));
    // It opens clear of the main window's menu bar and toolbar.
    const QRect best_frame = best->frameGeometry();
    // Each bar's on-screen rectangle is compared with the window's frame, which includes its title
    // bar.
    for (QWidget* bar : {static_cast<QWidget*>(f.window->menuBar()), In(f.window, "工具条")}) {
      QVERIFY(bar != nullptr && bar->isVisible());
      const QRect on_screen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
      QVERIFY2(!best_frame.intersects(on_screen), qPrintable(bar->objectName()));
    }
    // A search's widest values: the widest formula of the built-in library, the largest counts,
    // accuracies of two decimals and 100, over more rows than the window shows.
    QString widest_formula;
    const QFontMetrics fm = best->Table()->fontMetrics();
    // The widest formula is chosen by its width in pixels in the table's font, not by its
    // character count.
    for (std::string_view formula : BuiltInFormulaLibrary()) {
      const QString text = QString::fromUtf8(formula.data(), static_cast<qsizetype>(formula.size()));
      if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest_formula)) widest_formula = text;
    }
    const std::string widest = widest_formula.toStdString();
    // 500 rows in all, more than the window shows: 250 with the widest formula and two-decimal
    // accuracy, then 250 with accuracy 100.
    const std::string result =
        Lines(250, widest + " 20 9 95.45") + Lines(250, "(A+B)*(C-D)/(E+F)^G+H*J-L*M 1 1 100");
    // Fills the window already open, which must keep both its size and its place.
    OpenBestFormulaWindow(result, "个位定位", nullptr);
    QCOMPARE(best->Table()->rowCount(), 500);
    QCOMPARE(best->Table()->item(0, 3)->text(), U("95.45"));
    QCoreApplication::processEvents();  // the list lays its rows out
    LQ_CHECK_LAYOUT(best, U("当前最佳公式(搜索后)"));
    QCOMPARE(best->size(), best_start);
    QCOMPARE(best->pos(), best_place);
    delete best.data();

    // As a search opens it: made and filled at once.
    best = OpenBestFormulaWindow(result, "个位定位", nullptr, f.window);
    QVERIFY(QTest::qWaitForWindowExposed(best));
    QCoreApplication::processEvents();
    LQ_CHECK_LAYOUT(best, U("当前最佳公式(搜索时打开)"));
    QCOMPARE(best->size(), best_start);
    delete best.data();
  }

  void groupSendWindow() {
    // No chat found: the line names the settings file by its full path, here a long one.
    desktop_->settings_file = "/home/zhangsan-workstation/.config/lqplan/lqycq.ini";
    GroupSendSettings programs = desktop_->Settings();
    programs.programs = {"Hexchat", "QQ", "com.alibabainc.dingtalk"};
    desktop_->SetSettings(std::move(programs));
    ClickToolbar("群发设置");
    QWidget* w = f.window->ToolWindowOpen(ToolWindow::GroupSend);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto* status = In<QLabel>(w, "标签_会话状态");
    // The status text is filled in after the window opens, so the test waits for it.
    QTRY_VERIFY(status->text().contains(QString::fromStdString(desktop_->settings_file)));
    QVERIFY(status->text().endsWith(U("[group_send] programs 中修改）")));
    LQ_CHECK_LAYOUT(w, U("群发设置"));
  }

  void updateWindow() {
    UpdateDownloadWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    LQ_CHECK_LAYOUT(&w, U("更新"));
  }

  void threeStarWindowOnEveryPage() {
    ClickToolbar("三星缩水");
    QWidget* w = f.window->ToolWindowOpen(ToolWindow::ThreeStarFilter);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QSize start = w->size();
    LQ_CHECK_LAYOUT(w, U("三星缩水"));
    // On the page 号码交集 the boxes A and B stand side by side, as wide as each other.
    auto* tabs = In<QTabWidget>(w, "高级选择夹1");
    // Page 4 is 号码交集, as the next check confirms.
    tabs->setCurrentIndex(4);
    QCOMPARE(tabs->tabText(4), U("号码交集"));
    QCoreApplication::processEvents();
    auto* box_a = In<QPlainTextEdit>(w, "编辑框_A");
    auto* box_b = In<QPlainTextEdit>(w, "编辑框_B");
    QVERIFY(box_a->isVisible() && box_b->isVisible());
    QCOMPARE(box_b->width(), box_a->width());
    QCOMPARE(box_b->height(), box_a->height());
    // B's left edge lies at or to the right of A's right edge, so the two boxes do not overlap.
    QVERIFY(box_b->mapTo(w, QPoint(0, 0)).x() >= box_a->mapTo(w, QPoint(box_a->width(), 0)).x());
    tabs->setCurrentIndex(0);
    // Nothing chosen: the run keeps all 1000 numbers, the largest result.
    In<QPushButton>(w, "按钮3")->click();
    // The run is over once the count label has text and the button is enabled again; it may take
    // up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        !In<QLabel>(w, "标签15")->text().isEmpty() && In<QPushButton>(w, "按钮3")->isEnabled(), 60000);
    LQ_CHECK_LAYOUT(w, U("三星缩水(运行后)"));
    QCOMPARE(w->size(), start);
  }

  void twoStarWindow() {
    ClickToolbar("二星缩水");
    QWidget* w = f.window->ToolWindowOpen(ToolWindow::TwoStarFilter);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QSize start = w->size();
    LQ_CHECK_LAYOUT(w, U("二星缩水"));
    In<QPushButton>(w, "按钮_缩水")->click();
    // With nothing chosen, all 100 two-star numbers remain.
    QTRY_COMPARE(In<QLabel>(w, "标签_显示组数")->text(), U("剩余100组！"));
    LQ_CHECK_LAYOUT(w, U("二星缩水(运行后)"));
    QCOMPARE(w->size(), start);
  }

  void conversionWindowOnEveryPage() {
    ClickToolbar("交集工具");
    QWidget* w = f.window->ToolWindowOpen(ToolWindow::Conversion);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QSize start = w->size();
    LQ_CHECK_LAYOUT(w, U("交集工具"));
    // Fills the input boxes with all two-star and three-star numbers and runs the conversions so
    // the result areas are full.
    In<QPlainTextEdit>(w, "编辑框5")->setPlainText(QString::fromStdString(AllTwoStar()));
    In<QPushButton>(w, "按钮4")->click();
    In<QPushButton>(w, "按钮3")->click();
    In<QPlainTextEdit>(w, "编辑框6")->setPlainText(QString::fromStdString(AllThreeStar()));
    In<QPlainTextEdit>(w, "编辑框7")->setPlainText(QString::fromStdString(AllTwoStar()));
    In<QPushButton>(w, "按钮11")->click();
    QVERIFY(!In<QLabel>(w, "透明标签8")->text().isEmpty());
    QVERIFY(!In<QLabel>(w, "透明标签14")->text().isEmpty());
    // The count labels hold their longest texts.
    In<QLabel>(w, "透明标签8")->setText(QString::fromStdString(twostar::ConversionCountText(10000)));
    In<QLabel>(w, "透明标签7")->setText(QString::fromStdString(twostar::ConversionCountText(10000)));
    In<QLabel>(w, "透明标签14")->setText(QString::fromStdString(twostar::IntersectionCountText(10000)));
    LQ_CHECK_LAYOUT(w, U("交集工具(运行后)"));
    QCOMPARE(w->size(), start);
  }
};

LQ_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
