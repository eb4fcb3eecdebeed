/*
 * Drives the search progress window and the best-formula window through child widgets found by
 * object name. The progress window counts tried formulas against a count text and closes itself on
 * a tick of its timer once the counter's halves match. On 取消 or a title-bar close it asks through
 * MessageBoxSeam and calls its stop callback only on Yes. The best-formula window lists result
 * rows and hands a row's formula to its apply callback when the current row changes. init resets
 * the seam before each test, so each test's queued answers and Shown() list are its own.
 */
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "ui/common/message_box.h"
#include "ui/search/best_formula_window.h"
#include "ui/search/search_progress_window.h"

using namespace lq::ui;

class SearchWindowsTest : public QObject {
  Q_OBJECT

  static QString Counter(SearchProgressWindow* w) {
    // The label named 透明标签3 holds the counter text.
    return w->findChild<QLabel*>(QStringLiteral("透明标签3"))->text();
  }
  // Waits for one tick of the window's own closing timer, however long the machine takes.
  static bool WaitForTick(SearchProgressWindow* w) {
    auto* timer = w->findChild<QTimer*>(QStringLiteral("时钟1"));
    if (timer == nullptr) return false;
    // The spy is in place before the wait starts, and wait returns false if no tick comes within
    // 30 s.
    QSignalSpy ticks(timer, &QTimer::timeout);
    return ticks.wait(30000);
  }
  // Runs what is queued (a queued close, a pending delete) without waiting for time.
  static void RunQueuedEvents() {
    QCoreApplication::processEvents();
    // processEvents does not run DeferredDelete events, so they are sent explicitly; a window
    // passed to deleteLater is then gone and its QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private slots:
  void init() {
    MessageBoxSeam::SetAutoAnswer(false);
    MessageBoxSeam::ClearShown();
  }

  void counterRunsToTheEndAndTheWindowCloses() {
    int stops = 0;
    QPointer<SearchProgressWindow> w = OpenSearchProgressWindow("0500", [&] { ++stops; });
    QCOMPARE(w->windowTitle(), QStringLiteral("公式搜索"));
    // The count text "0500" sets a maximum of 500, the number and not the text.
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("进度条1"))->maximum(), 500);
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("按钮1"))->text(), QStringLiteral("取消"));
    w->ShowFormula(1, "0500", "A+B");
    QCOMPARE(Counter(w), QStringLiteral("0001/0500"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("透明标签2"))->text(), QStringLiteral("A+B"));
    // One tick at 0001/0500 leaves the window open because the halves differ.
    QVERIFY(WaitForTick(w));
    QVERIFY(!w.isNull());
    w->ShowFormula(500, "0500", "C*D");
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 500);
    // At 0500/0500 the halves match, so a tick closes and deletes the window with no stop and no
    // question.
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
    QCOMPARE(stops, 0);
    QVERIFY(MessageBoxSeam::Shown().empty());
  }

  void noFormulaTriedClosesAtTheFirstTick() {
    // With nothing tried the bar stays at 0, yet the window still closes by itself.
    QPointer<SearchProgressWindow> w = OpenSearchProgressWindow("0", nullptr);
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("进度条1"))->value(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 30000);
  }

  void cancelAsksAndYesStops() {
    int stops = 0;
    QPointer<SearchProgressWindow> w = OpenSearchProgressWindow("50a", [&] { ++stops; });
    w->ShowFormula(50, "50a", "A");
    QVERIFY(WaitForTick(w));
    RunQueuedEvents();
    // The halves 050 and 50a differ, so ticks never close it.
    QVERIFY(!w.isNull());  // 050/50a never closes by itself
    auto* button = w->findChild<QPushButton*>(QStringLiteral("按钮1"));
    // The answer is queued before the click because the question is asked within the click; stops
    // is checked right after it.
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(stops, 0);
    RunQueuedEvents();
    QVERIFY(!w.isNull());
    QCOMPARE(MessageBoxSeam::Shown().back().text, QStringLiteral("您确定停止搜索吗！"));
    QCOMPARE(MessageBoxSeam::Shown().back().caption, QStringLiteral("计划搜索"));
    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(stops, 1);
    QTRY_VERIFY(w.isNull());
  }

  void titleBarCloseAsksTheSameQuestion() {
    int stops = 0;
    QPointer<SearchProgressWindow> w = OpenSearchProgressWindow("7", [&] { ++stops; });
    w->ShowFormula(3, "7", "A");
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    // With No, the close is refused and close() returns false.
    QVERIFY(!w->close());
    QVERIFY(!w.isNull());
    QCOMPARE(stops, 0);
    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    QVERIFY(w->close());
    QCOMPARE(stops, 1);
    QTRY_VERIFY(w.isNull());
  }

  // Opened for a main window, the window is a tool window it owns, so that the window manager
  // keeps it above that window and brings it to the front with it.
  void progressWindowIsAToolWindowOfItsOwner() {
    QWidget owner;
    owner.resize(848, 727);
    owner.show();
    // Parented to the owner, yet its own top-level window.
    QPointer<SearchProgressWindow> w = OpenSearchProgressWindow("500", nullptr, &owner);
    QVERIFY(w->isWindow());
    QCOMPARE(w->windowType(), Qt::Tool);
    QCOMPARE(w->parentWidget(), &owner);
    QVERIFY(w->windowHandle() != nullptr);
    QCOMPARE(w->windowHandle()->transientParent(), owner.windowHandle());
    // Non-modal, so the owner stays usable while a search runs.
    QVERIFY(w->windowModality() == Qt::NonModal);
    w->CloseWithoutQuestion();
    QTRY_VERIFY(w.isNull());
  }

  void bestFormulasListAndApplyOnlyChosenRows() {
    std::vector<std::pair<std::string, std::string>> applied;
    auto apply = [&](const std::string& kind, const std::string& formula) {
      applied.emplace_back(kind, formula);
    };
    QPointer<BestFormulaWindow> w =
        OpenBestFormulaWindow("A+B 3 5 95\r\nsin(A) * C 1 2 66.67\r\n", "后二合尾", apply);
    QCOMPARE(w->windowTitle(), QStringLiteral("      当前最佳公式"));
    QTableWidget* table = w->findChild<QTableWidget*>(QStringLiteral("公式表"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("准确率"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("sin(A) * C"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("66.67"));
    QVERIFY(applied.empty());
    table->setCurrentCell(1, 0);
    // A second cell in the same row does not apply again.
    table->setCurrentCell(1, 2);  // same row: nothing again
    QCOMPARE(applied.size(), 1u);
    QCOMPARE(applied[0].first, std::string("后二合尾"));
    QCOMPARE(applied[0].second, std::string("sin(A) * C"));

    // A later search fills the open window again; its picks go to the later kind, and the
    // refill itself applies nothing.
    QPointer<BestFormulaWindow> again = OpenBestFormulaWindow("D-E 2 1 90\r\n", "个位定位", apply);
    // The open window is reused, not a new one made.
    QCOMPARE(again.data(), w.data());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(applied.size(), 1u);
    table->setCurrentCell(0, 0);
    QCOMPARE(applied.size(), 2u);
    QCOMPARE(applied[1].first, std::string("个位定位"));
    QCOMPARE(applied[1].second, std::string("D-E"));
    // An empty result clears the table and applies nothing.
    OpenBestFormulaWindow("", "个位定位", apply);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(applied.size(), 2u);
    w->close();
  }
};

QTEST_MAIN(SearchWindowsTest)
#include "search_windows_test.moc"
