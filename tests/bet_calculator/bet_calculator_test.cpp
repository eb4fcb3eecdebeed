// The calculator page in a real browser engine, driven through its own script.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "core/text/gbk.h"
#include "ui/bet_calculator/bet_calculator_window.h"
#include "ui/common/message_box.h"
#include "ui/main_window/main_window.h"
#include "ui_main/window_fixture.h"

using lq::ui::BetCalculatorWindow;
using lq::ui::MessageBoxSeam;

namespace {

// Waits for the script's result by pumping events for up to 60 seconds. On timeout it returns an
// invalid QVariant, which reads as false, 0 or "".
QVariant RunJs(QWebEnginePage* page, const QString& script) {
  QVariant result;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return result;
}

using Rows = QList<QStringList>;

}  // namespace

// Each test opens the calculator through the main window's toolbar in init and closes it in
// cleanup, so every test starts from a freshly written and loaded page.
class BetCalculatorTest : public QObject {
  Q_OBJECT

 private:
  lq::ui::test::WindowFixture main_;
  BetCalculatorWindow* window_ = nullptr;
  QWebEngineView* View() { return qobject_cast<QWebEngineView*>(window_->Browser()); }
  QWebEnginePage* page() { return View()->page(); }

  // The value is placed inside single quotes without escaping, so values passed here must not
  // contain a quote.
  void SetInput(const char* id, const QString& value) {
    RunJs(page(), QStringLiteral("document.getElementById('%1').value='%2';").arg(QLatin1String(id), value));
  }

  // Presses the button and waits for the 500 ms computation to end.
  Rows Compute() {
    // Polls the submit button every 50 ms until it is enabled again, or 60 seconds pass. The table
    // is then read as it stands.
    RunJs(page(), QStringLiteral("doClick();"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
      if (!RunJs(page(), QStringLiteral("document.getElementById('submit').disabled")).toBool()) break;
      QTest::qWait(50);
    }
    // slice(1) drops the header row. Each remaining row becomes a list of its cell texts.
    const QString json =
        RunJs(page(),
              QStringLiteral("JSON.stringify(Array.from(document.getElementById('showTab').rows).slice(1)"
                             ".map(r => Array.from(r.cells).map(c => c.textContent)))"))
            .toString();
    Rows rows;
    for (const auto& row : QJsonDocument::fromJson(json.toUtf8()).array()) {
      QStringList cells;
      for (const auto& cell : row.toArray()) cells << cell.toString();
      rows << cells;
    }
    return rows;
  }

  static QStringList Cells(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
  }

 private slots:
  // Message boxes answer themselves and are recorded, so tests can count and read them instead of
  // blocking.
  void init() {
    MessageBoxSeam::SetAutoAnswer(true);
    MessageBoxSeam::ClearShown();
    // The page file is rewritten even when something else stands there.
    QFile junk(QCoreApplication::applicationDirPath() + QStringLiteral("/倍投器.html"));
    // Leaves different bytes at the page path, so writesTheGbkPageAndShowsIt shows the window
    // rewrites the file rather than keeping it.
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("old contents");
    junk.close();
    // Opened from the toolbar's "倍投工具" through the main window, with the program's factory.
    main_.Open();
    main_.window->SetToolWindowFactory(lq::ui::ToolWindow::BetCalculator,
                                       [](QWidget*) -> QWidget* { return new BetCalculatorWindow(); });
    // The umask is cleared only while the window opens and writes its page, then restored. The
    // 0600 check in writesTheGbkPageAndShowsIt relies on this.
    const mode_t mask = ::umask(0);  // the page's mode must not come from the umask
    lq::ui::test::ClickToolbarButton(*main_.window, "倍投工具");
    ::umask(mask);
    window_ =
        qobject_cast<BetCalculatorWindow*>(main_.window->ToolWindowOpen(lq::ui::ToolWindow::BetCalculator));
    QVERIFY(window_ != nullptr);
    // The calculator is a top-level window, not a child of the main window.
    QVERIFY(window_->parentWidget() == nullptr);
    QVERIFY(View() != nullptr);
    QSignalSpy loaded(View(), &QWebEngineView::loadFinished);
    // Waits up to 20 seconds for the page to load and requires that the load succeeded.
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
  }

  // Waits until the QPointer goes null, that is, until the window object is deleted, before the
  // main window is closed.
  void cleanup() {
    QPointer<BetCalculatorWindow> closing = window_;
    window_->close();
    QTRY_VERIFY(closing.isNull());
    window_ = nullptr;
    main_.Close();
  }

  void writesTheGbkPageAndShowsIt() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("蓝晴雨-倍投计算器"));
    QFile file(window_->PagePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file must match the program's page bytes exactly. It declares gb2312 and is not valid
    // UTF-8, so GBK bytes are written unchanged.
    QCOMPARE(bytes, lq::ui::CalculatorPageBytes());
    QVERIFY(bytes.contains("charset=gb2312"));
    QVERIFY(!lq::IsValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    // Created afresh and owner-only, though the window opened under umask 0.
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(window_->PagePath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0600u);
    QCOMPARE(page()->title(), QStringLiteral("倍投计算器"));
    QCOMPARE(RunJs(page(), QStringLiteral("document.getElementsByName('dataInput').length")).toInt(), 10);
    QVERIFY(RunJs(page(), QStringLiteral("document.getElementById('qi').disabled")).toBool());
    window_->resize(900, 500);
    // The browser is inset from the window: 900×500 gives 890×470, 10 px less wide and 30 px less
    // tall.
    QCOMPARE(window_->Browser()->size(), QSize(890, 470));
    // A second click brings the open window to the front instead of making another.
    window_->showMinimized();
    lq::ui::test::ClickToolbarButton(*main_.window, "倍投工具");
    QCOMPARE(main_.window->ToolWindowOpen(lq::ui::ToolWindow::BetCalculator), window_);
    QVERIFY(!window_->isMinimized());
  }

  // A page that cannot be put in its place is said so, with the reason, and nothing is left
  // beside it.
  void tellsWhenThePageCannotBeWritten() {
    // Closes the window that init opened, so the toolbar click below writes the page afresh.
    QPointer<BetCalculatorWindow> closing = window_;
    window_->close();
    QTRY_VERIFY(closing.isNull());
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = folder + QStringLiteral("/倍投器.html");
    QVERIFY(QFile::remove(path));
    // A folder at the page's path makes the write fail.
    QVERIFY(QDir().mkdir(path));  // a folder where the page goes
    MessageBoxSeam::ClearShown();
    lq::ui::test::ClickToolbarButton(*main_.window, "倍投工具");
    window_ =
        qobject_cast<BetCalculatorWindow*>(main_.window->ToolWindowOpen(lq::ui::ToolWindow::BetCalculator));
    QVERIFY(window_ != nullptr);
    QSignalSpy loaded(View(), &QWebEngineView::loadFinished);
    // The folder is removed once the window has tried its write, so later tests can write the page
    // again.
    QVERIFY(QDir().rmdir(path));
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    const lq::ui::MessageRecord& box = MessageBoxSeam::Shown().front();
    QVERIFY2(box.text.contains(QStringLiteral("倍投计算器的页面无法写入")), qPrintable(box.text));
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("同名的文件夹已存在")), qPrintable(box.text));
    // No hidden temporary file named after the page remains in the folder after the failed write.
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".倍投器.html.*")}, QDir::Hidden | QDir::Files),
             QStringList());
    // The page shows all the same, from the program's own bytes (no browser error page).
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.first().first().toBool());
    QCOMPARE(page()->title(), QStringLiteral("倍投计算器"));
    QCOMPARE(RunJs(page(), QStringLiteral("document.getElementsByName('dataInput').length")).toInt(), 10);
    QCOMPARE(Compute().size(), 20);
  }

  void defaultsGiveTheKnownFirstRows() {
    const Rows rows = Compute();
    QCOMPARE(rows.size(), 20);
    // With default inputs the first two rows are fixed. Their cells are in the table's column
    // order: period, multiple and five more.
    QCOMPARE(rows[0], Cells({"1", "1", "20", "20", "1000", "980", "4900.00%"}));
    QCOMPARE(rows[1], Cells({"2", "1", "20", "40", "1000", "960", "2400.00%"}));
    // Rows alternate background colours. rows[1] is the first data row, since rows[0] is the
    // header.
    QCOMPARE(RunJs(page(), QStringLiteral("document.getElementById('showTab').rows[1].style.backgroundColor"))
                 .toString(),
             QStringLiteral("rgb(224, 238, 238)"));
    QCOMPARE(RunJs(page(), QStringLiteral("document.getElementById('showTab').rows[2].style.backgroundColor"))
                 .toString(),
             QStringLiteral("rgb(238, 238, 238)"));
    QCOMPARE(RunJs(page(), QStringLiteral("document.getElementById('submit').value")).toString(),
             QStringLiteral(" 计 算 "));
    QVERIFY(MessageBoxSeam::Shown().empty());
    // A second press starts from an empty table again.
    QCOMPARE(Compute().size(), 20);
  }

  // Lowering "dj" to 100 raises the multiple. Across the first five periods it goes 2, 2, 3, 3, 4.
  void lowerPrizeRaisesTheMultiple() {
    SetInput("dj", QStringLiteral("100"));
    const Rows rows = Compute();
    QVERIFY(rows.size() >= 5);
    const QStringList multiples{rows[0][1], rows[1][1], rows[2][1], rows[3][1], rows[4][1]};
    QCOMPARE(multiples, (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("3"), QStringLiteral("4")}));
    QCOMPARE(rows[0], Cells({"1", "2", "40", "40", "200", "160", "400.00%"}));
    QCOMPARE(rows[4], Cells({"5", "4", "80", "280", "400", "120", "42.86%"}));
  }

  // With "sbMax" at 3, period 6 would need more than 3. The table therefore stops at five rows and
  // one alert names period 6.
  void tooLargeMultipleAlertsAndKeepsEarlierRows() {
    SetInput("dj", QStringLiteral("100"));
    SetInput("sbMax", QStringLiteral("3"));
    const Rows rows = Compute();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[4][1], QStringLiteral("4"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(
        MessageBoxSeam::Shown().front().text,
        QStringLiteral("按照当前设置，从第6期开始，投注倍数将超过3倍，建议从以下方面调整方案\n\n"
                       "1.减少方案期数(推荐)\n2.降低预期收益率(推荐)\n3.减少投入注数\n4.提高最大倍数设置"));
  }

  void twoPhaseModeSwitchesTheYieldAfterTheFirstPhase() {
    const Rows whole = Compute();
    // Choosing the second yield mode enables "qi" and disables "sy1".
    RunJs(page(), QStringLiteral("document.getElementById('syType2').click();"));
    QVERIFY(!RunJs(page(), QStringLiteral("document.getElementById('qi').disabled")).toBool());
    QVERIFY(RunJs(page(), QStringLiteral("document.getElementById('sy1').disabled")).toBool());
    SetInput("qi", QStringLiteral("10"));
    SetInput("sy2", QStringLiteral("10"));
    SetInput("sy3", QStringLiteral("3000"));
    const Rows rows = Compute();
    QVERIFY(rows.size() >= 11);
    // The first ten periods match the single-phase table. From period 11 the yield target switches
    // to "sy3".
    for (int i = 0; i < 10; ++i) QCOMPARE(rows[i], whole[i]);
    // chopped(1) strips the trailing '%' before the cell is compared as a number.
    QVERIFY(rows[10][6].chopped(1).toDouble() >= 3000.0);
    QVERIFY(whole[10][6].chopped(1).toDouble() < 3000.0);
  }

  // Zero periods give no rows and no alert.
  void zeroPeriodsGiveAnEmptyTable() {
    SetInput("sq", QStringLiteral("0"));
    QVERIFY(Compute().isEmpty());
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  // A decimal, a negative value and a value with a space in the disabled "sy3" box are each
  // refused with one alert.
  void nonIntegerInputIsRefused_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::newRow("decimal") << QStringLiteral("sz") << QStringLiteral("1.5");
    QTest::newRow("negative") << QStringLiteral("dj") << QStringLiteral("-1");
    QTest::newRow("disabled box") << QStringLiteral("sy3") << QStringLiteral("1 0");
  }

  void nonIntegerInputIsRefused() {
    QFETCH(QString, id);
    QFETCH(QString, value);
    SetInput(id.toLatin1().constData(), value);
    QVERIFY(Compute().isEmpty());
    QCOMPARE(MessageBoxSeam::Shown().size(), 1u);
    QCOMPARE(MessageBoxSeam::Shown().front().text, QStringLiteral("数值必须为正整数"));
    // After the alert, focus returns to the refused box. The disabled "sy3" box is excluded, so
    // focus is not checked for it.
    if (id != QStringLiteral("sy3"))
      QCOMPARE(RunJs(page(), QStringLiteral("document.activeElement.id")).toString(), id);
  }
};

QTEST_MAIN(BetCalculatorTest)
#include "bet_calculator_test.moc"
