// The trend chart window "号码走势图" as the user meets it: opened from the main window (menu,
// toolbar, F6), following new draws and the plan in front, scrolled by keys, kept settings, and
// its picture saved and on the X clipboard as image/png (read back by xclip).
#include "ui/trend_chart/trend_chart_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolTip>
#include <cmath>

#include "app/tool_windows.h"
#include "ui/trend_chart/trend_chart_view.h"
#include "ui_main/window_fixture.h"

namespace lq::ui::test {
namespace {

// Draw `i` of January 2019, 120 a day (at most 28 days' worth are used).
std::string PeriodOf(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "1901%02d%03d", 1 + i / 120 % 28, 1 + i % 120);
  return text;
}
std::string NumberOf(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%05d", (i * 7919 + 17) % 100000);
  return text;
}

// The record of a kind by its name.
int Record(const char* name) { return FindPlanKindByName(name)->record; }

}  // namespace

class TrendChartWindowTest : public QObject {
  Q_OBJECT
  WindowFixture f;
  QTemporaryDir dir;
  QString ini;

  void Fill(int count) {
    f.state->Write(kChangeDraws, [&](StateData& d) {
      std::vector<Draw> rows;
      for (int i = count - 1; i >= 0; --i) rows.push_back(Draw{PeriodOf(i), NumberOf(i)});
      d.draws.MutableRows() = std::move(rows);
    });
  }

  TrendChartWindow* Open() {
    f.window->activateWindow();
    if (!QTest::qWaitForWindowActive(f.window)) return nullptr;
    QTest::keyClick(f.window, Qt::Key_F6);
    auto* chart = qobject_cast<TrendChartWindow*>(f.window->ToolWindowOpen(ToolWindow::TrendChart));
    if (chart != nullptr) static_cast<void>(QTest::qWaitForWindowExposed(chart));
    return chart;
  }

 private slots:
  void init() {
    QVERIFY(dir.isValid());
    ini = dir.filePath(QStringLiteral("lqycq.ini"));
    QFile::remove(ini);
    f.Open();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    app::InstallTrendChart(*f.window, ini.toStdString());
  }
  void cleanup() {
    TrendChartWindow::SetSaveFileChooser({});
    f.Close();
  }

  void opensFromMenuToolbarAndF6AsOneWindow() {
    auto* item = f.window->findChild<QAction*>(QStringLiteral("菜单_号码走势图"));
    QVERIFY(item != nullptr);
    QVERIFY(f.window->menuBar()->actions().value(0)->menu()->actions().contains(item));
    QCOMPARE(item->text(), U("号码走势图"));
    TrendChartWindow* chart = Open();
    QVERIFY(chart != nullptr);
    QCOMPARE(chart->windowTitle(), U("号码走势图"));
    ClickToolbarButton(*f.window, "走势图");
    item->trigger();
    QCOMPARE(f.window->ToolWindowOpen(ToolWindow::TrendChart), chart);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TrendChartWindow*>(w) != nullptr && w->isVisible()) ++open;
    QCOMPARE(open, 1);
  }

  void showsTheLastRowsAndANewDrawAtOnce() {
    Fill(150);
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    const TrendChartData& data = chart->Data();
    QCOMPARE(chart->findChild<QComboBox*>(U("组合框_显示期数"))->currentText(), U("最近100期"));
    QCOMPARE(data.ShownCount(), 100);
    QCOMPARE(data.table.Period(data.last), PeriodOf(149));
    TrendChartView* view = chart->View();
    QCOMPARE(view->TopIndex(), view->verticalScrollBar()->maximum());  // newest at the bottom, in sight
    QTRY_VERIFY(view->RowsPainted() > 0);
    QCOMPARE(view->RowsPainted(), std::min(view->RowsInSight(), 100));  // no more rows than fit

    f.state->InsertDraw(0, Draw{PeriodOf(150), NumberOf(150)});
    QTRY_COMPARE(data.table.RowCount(), 151);
    QCOMPARE(data.ShownCount(), 100);
    QCOMPARE(data.table.Period(data.last), PeriodOf(150));
    QCOMPARE(view->TopIndex(), view->verticalScrollBar()->maximum());

    chart->findChild<QComboBox*>(U("组合框_显示期数"))->setCurrentIndex(4);  // 全部
    QCOMPARE(data.ShownCount(), 151);
    chart->findChild<QComboBox*>(U("组合框_显示期数"))->setCurrentIndex(0);
    QCOMPARE(data.ShownCount(), 30);
    QCOMPARE(data.first, 121);
  }

  void keysScrollByPageAndToTheEnds() {
    Fill(300);
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    chart->findChild<QComboBox*>(U("组合框_显示期数"))->setCurrentIndex(4);
    TrendChartView* view = chart->View();
    view->setFocus();
    const int sight = view->RowsInSight();
    const int last_top = 300 - sight;
    QCOMPARE(view->TopIndex(), last_top);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(view->TopIndex(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->TopIndex(), sight);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->TopIndex(), sight + 1);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(view->TopIndex(), 1);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(view->TopIndex(), last_top);
    // Away from the end a new draw leaves the rows where the user put them.
    QTest::keyClick(view, Qt::Key_Home);
    f.state->InsertDraw(0, Draw{PeriodOf(300), NumberOf(300)});
    QTRY_COMPARE(chart->Data().table.RowCount(), 301);
    QCOMPARE(view->TopIndex(), 0);
  }

  void predictionFollowsThePlanInFrontItsFormulaAndNewDraws() {
    // Newest draw 73012 (A = 7, B = 3); one-period rounds with one code.
    f.state->InsertDraw(0, Draw{"190101001", "45678"});
    f.state->InsertDraw(0, Draw{"190101002", "73012"});
    for (const char* kind : {"万位定位", "后二杀码"}) {
      f.state->SetPeriodIndex(Record(kind), 0);
      f.state->SetCodeIndex(Record(kind), 0);
      f.state->SetAppliedFormula(Record(kind), "A");
    }
    f.window->OnPlanMenuItem(5, 0);  // 万位定位
    QCOMPARE(f.window->ShownKindRecord(), Record("万位定位"));
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    const TrendChartData& data = chart->Data();
    QVERIFY(data.prediction.available);
    QCOMPARE(data.prediction.digits[0], std::uint16_t{1u << 7});
    QVERIFY(chart->findChild<QLabel*>(U("标签_预测计划"))->text().contains(U("万位定位")));

    f.state->SetAppliedFormula(Record("万位定位"), "B");  // the formula applied anew
    QTRY_COMPARE(data.prediction.digits[0], std::uint16_t{1u << 3});
    f.state->InsertDraw(0, Draw{"190101003", "58000"});  // a new draw: the plan row moves on
    QTRY_COMPARE(data.prediction.digits[0], std::uint16_t{1u << 8});

    f.window->OnPlanMenuItem(4, 2);  // 后二杀码
    QCOMPARE(chart->PlanRecord(), Record("后二杀码"));
    QCOMPARE(data.prediction.mark, TrendMark::Killed);
    QCOMPARE(data.prediction.positions, std::uint8_t{0b11000});
    QCOMPARE(data.prediction.digits[4], std::uint16_t{1u << 5});
    f.window->OnPlanMenuItem(10, 1);  // 定位综合: a favourites page, no plan
    QCOMPARE(chart->PlanRecord(), 0);
    QVERIFY(!data.prediction.available);
    QVERIFY(chart->findChild<QLabel*>(U("标签_预测计划"))->text().contains(U("未选择")));
  }

  void footRowsSayWhatTheyCountAndGapsAreMarked() {
    // 190101001..005, then 007: one period missing.
    for (int i : {0, 1, 2, 3, 4, 6}) f.state->InsertDraw(0, Draw{PeriodOf(i), NumberOf(i)});
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    TrendChartView* view = chart->View();
    const TrendLayout l = view->Layout();
    const int foot_top = std::min(l.header_height + view->RowsInSight() * l.row_height,
                                  view->viewport()->height() - l.FootHeight());
    const auto tip_at = [&](int y) {
      QToolTip::hideText();
      const QPoint at(l.CellLeft(1, 5), y);
      QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
      QApplication::sendEvent(view->viewport(), &help);
      return QToolTip::text();
    };
    const char* expected[] = {"预测", "出现次数", "平均遗漏", "最大遗漏", "最大连出"};
    for (int i = 0; i < kTrendFootRows; ++i) {
      const QString tip = tip_at(foot_top + i * l.row_height + l.row_height / 2);
      QVERIFY2(tip.startsWith(U(expected[i])), qPrintable(tip));
      QVERIFY(tip.size() > 20);  // says what it counts
    }
    // Rows from the top (the oldest shown first): the sixth row follows the gap.
    QCOMPARE(view->TopIndex(), 0);
    QVERIFY(!tip_at(l.header_height + 4 * l.row_height + l.row_height / 2).contains(U("缺少期号")));
    QVERIFY(tip_at(l.header_height + 5 * l.row_height + l.row_height / 2).contains(U("缺少期号")));
  }

  void choicesAreKeptInTheSettingsFile() {
    Fill(60);
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    chart->findChild<QComboBox*>(U("组合框_显示期数"))->setCurrentIndex(1);  // 最近50期
    chart->findChild<QCheckBox*>(U("选择框_遗漏"))->setChecked(false);
    chart->findChild<QCheckBox*>(U("选择框_单双"))->setChecked(false);
    QVERIFY(!chart->Data().settings.omissions);
    {
      const QSettings kept(ini, QSettings::IniFormat);
      QCOMPARE(kept.value(QStringLiteral("trend_chart/rows")).toString(), QStringLiteral("50"));
      QCOMPARE(kept.value(QStringLiteral("trend_chart/omissions")).toString(), QStringLiteral("false"));
      QCOMPARE(kept.value(QStringLiteral("trend_chart/lines")).toString(), QStringLiteral("true"));
    }
    chart->close();
    QTRY_VERIFY(f.window->ToolWindowOpen(ToolWindow::TrendChart) == nullptr);
    TrendChartWindow* again = Open();
    QVERIFY(again);
    QCOMPARE(again->findChild<QComboBox*>(U("组合框_显示期数"))->currentText(), U("最近50期"));
    QVERIFY(!again->findChild<QCheckBox*>(U("选择框_遗漏"))->isChecked());
    QVERIFY(!again->findChild<QCheckBox*>(U("选择框_单双"))->isChecked());
    QVERIFY(again->findChild<QCheckBox*>(U("选择框_连线"))->isChecked());
    QCOMPARE(again->Data().ShownCount(), 50);
  }

  void pictureSavedAndOnTheClipboardAsPng() {
    Fill(120);
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    const QImage shown = chart->Picture();
    QVERIFY(!shown.isNull());
    const QString path = dir.filePath(QStringLiteral("走势图"));
    TrendChartWindow::SetSaveFileChooser([&](QWidget*) { return path; });
    QTest::mouseClick(chart->findChild<QPushButton*>(U("按钮_保存为图片")), Qt::LeftButton);
    // At the screen's scale: as many pixels as the chart has on the screen.
    QCOMPARE(shown.size(), chart->View()->viewport()->size() * chart->devicePixelRatio());
    QImage saved(path + QStringLiteral(".png"), "PNG");
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), shown.size());

    QTest::mouseClick(chart->findChild<QPushButton*>(U("按钮_复制图片")), Qt::LeftButton);
    // Another program reads the X clipboard while this one's event loop answers it.
    QProcess targets;
    targets.start(QStringLiteral("xclip"),
                  QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                              QStringLiteral("TARGETS"), QStringLiteral("-o")});
    QTRY_COMPARE_WITH_TIMEOUT(targets.state(), QProcess::NotRunning, 30000);
    QVERIFY(targets.readAllStandardOutput().split('\n').contains("image/png"));
    QProcess png;
    png.start(QStringLiteral("xclip"),
              QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                          QStringLiteral("image/png"), QStringLiteral("-o")});
    QTRY_COMPARE_WITH_TIMEOUT(png.state(), QProcess::NotRunning, 30000);
    const QImage pasted = QImage::fromData(png.readAllStandardOutput(), "PNG");
    QCOMPARE(pasted.size(), shown.size());
  }

  void pictureShowsBallsWhereTheDigitsCame() {
    Fill(150);
    f.state->SetAppliedFormula(Record("后三定位"), "A+B");
    f.state->SetCodeIndex(Record("后三定位"), 4);
    f.window->OnPlanMenuItem(2, 0);  // 后三复式
    TrendChartWindow* chart = Open();
    QVERIFY(chart);
    // The whole window on the screen's work area (whatever its size and scale), left for a look.
    QVERIFY(chart->screen()->availableGeometry().contains(chart->frameGeometry()));
    QDir().mkpath(QStringLiteral(LQ_BINARY_DIR "/screenshots"));
    chart->grab().save(QStringLiteral(LQ_BINARY_DIR "/screenshots/trend_chart_window.png"));
    chart->findChild<QCheckBox*>(U("选择框_连线"))->setChecked(false);  // no line crosses a cell
    const TrendChartData& data = chart->Data();
    TrendChartView* view = chart->View();
    QTest::keyClick(view, Qt::Key_End);
    const QImage picture = chart->Picture();
    picture.save(QStringLiteral(LQ_BINARY_DIR "/screenshots/trend_chart_picture.png"));
    const qreal scale = picture.devicePixelRatio();
    const TrendLayout l = view->Layout();
    // The newest row in sight, every position: the cell of the digit drawn holds a ball of the
    // position's colour, the cell of the next digit none of it.
    const int index = std::min(view->RowsInSight(), data.ShownCount()) - 1;
    const int row = data.first + view->TopIndex() + index;
    const int top = l.header_height + index * l.row_height;
    for (int position = 0; position < 5; ++position) {
      const int digit = data.table.Row(row).digits[position];
      QVERIFY(digit >= 0);
      const auto coloured = [&](int d) {
        const QRect cell(QPoint(int(l.CellLeft(position, d) * scale), int(top * scale)),
                         QSize(int(l.cell * scale), int(l.row_height * scale)));
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
          for (int x = cell.left(); x <= cell.right(); ++x)
            if (picture.pixelColor(x, y) == PositionColour(position)) ++count;
        return count;
      };
      // A ball is a circle as wide as the cell or the row (the smaller, less 2 pixels); its digit
      // and its soft edge cover a good part of it.
      const double ball = 3.14159 / 4 * std::pow((std::min(l.cell, l.row_height) - 2) * scale, 2);
      QVERIFY2(coloured(digit) > 0.15 * ball, qPrintable(QString::number(coloured(digit))));
      QCOMPARE(coloured((digit + 1) % 10), 0);
    }
  }
};

}  // namespace lq::ui::test

LQ_WINDOW_TEST_MAIN(lq::ui::test::TrendChartWindowTest)
#include "trend_chart_window_test.moc"
