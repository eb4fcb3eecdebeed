// The main window's commands: roll-up page choice, ways of closing, countdown, draw-list
// handlers, kind controls written into the state, tool windows and start-up.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <thread>

#include "ui/common/program_end.h"
#include "ui/common/shell.h"
#include "ui/main_window/countdown.h"
#include "ui/main_window/draw_list_view.h"
#include "ui/main_window/rollup_menu.h"
#include "ui/main_window/start_window.h"
#include "window_fixture.h"

using namespace lq;
using namespace lq::ui;
using lq::ui::test::U;
using lq::ui::test::UL;

namespace {

// Returns the first item of the menu at that menu-bar position whose text matches, or null.
QAction* MenuItem(MainWindow* window, int menu, const QString& text) {
  for (QAction* action : window->menuBar()->actions()[menu]->menu()->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// The index is a position in the toolbar's action list. The button widget is clicked, so the
// button's own click path runs rather than a bare trigger().
void ClickToolbar(MainWindow* window, int index) {
  auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("工具条"));
  QAction* action = toolbar->actions()[index];
  QWidget* button = toolbar->widgetForAction(action);
  QTest::mouseClick(button, Qt::LeftButton);
}

// A copy of what one box showed, for comparing.
struct ShownBox {
  QString text, caption;
  MessageIcon icon;
};
// The boxes shown so far, in the order shown.
std::vector<ShownBox> Shown() {
  std::vector<ShownBox> boxes;
  for (const MessageRecord& r : MessageBoxSeam::Shown()) boxes.push_back({r.text, r.caption, r.icon});
  return boxes;
}

// Draws are added in the order given, the first becoming row 0, as the deletion test below shows.
void AddDraws(AppState& state, std::initializer_list<std::pair<const char*, const char*>> draws) {
  for (const auto& [period, number] : draws) state.InsertDraw(-1, {period, number});
}

}  // namespace

class MainWindowCommandsTest : public QObject {
  Q_OBJECT
  test::WindowFixture f;

 private slots:
  void init() { f.Open(); }
  void cleanup() {
    // Set back to empty so no recorder outlives its test.
    ShellSeam::SetRecorder({});
    f.Close();
  }

  // ---- roll-up menu ----
  void rollUpItemsSelectTheirPages_data() {
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("outer");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shows");  // a control on the page that must come to the front
    for (int i = 0; i < 5; ++i) {
      const char* types[] = {"定位", "胆码", "杀码", "跨度", "合尾"};
      QTest::addRow("前三 %d", i) << 0 << i << 0 << U("选择夹_前三") << i << U("编辑框_前三") + U(types[i]);
      QTest::addRow("中三 %d", i) << 1 << i << 1 << U("选择夹_中三") << i << U("编辑框_中三") + U(types[i]);
      QTest::addRow("后三 %d", i) << 2 << i << 2 << U("选择夹_后三") << i << U("编辑框_后三") + U(types[i]);
    }
    const char* two[] = {"定位", "胆码", "杀码", "跨度", "合尾", "单双", "大小"};
    for (int i = 0; i < 7; ++i)
      QTest::addRow("前二 %d", i) << 3 << i << 3 << U("选择夹_后二") << i << U("编辑框_前二") + U(two[i]);
    // 后二 items 0-3 live on the 后二 tab at pages 7-10, shared with 前二.
    for (int i = 0; i < 4; ++i)
      QTest::addRow("后二 %d", i) << 4 << i << 3 << U("选择夹_后二") << i + 7 << U("编辑框_后二") + U(two[i]);
    // 后二 items 4-6 sit on another outer page, in their own tab at pages 0-2.
    for (int i = 4; i < 7; ++i)
      QTest::addRow("后二 %d", i) << 4 << i << 4 << U("选择夹_后二1") << i - 4
                                  << U("编辑框_后二") + U(two[i]);
    const char* single[] = {"定位", "大小", "单双"};
    for (int i = 0; i < 3; ++i) {
      QTest::addRow("万位 %d", i) << 5 << i << 7 << U("选择夹_个1") << i + 1
                                  << U("编辑框_万位") + U(single[i]);
      QTest::addRow("百位 %d", i) << 7 << i << 6 << U("选择夹_个") << i + 6
                                  << U("编辑框_百位") + U(single[i]);
      QTest::addRow("十位 %d", i) << 8 << i << 6 << U("选择夹_个") << i + 3
                                  << U("编辑框_十位") + U(single[i]);
      QTest::addRow("个位 %d", i) << 9 << i << 6 << U("选择夹_个") << i << U("编辑框_个位") + U(single[i]);
    }
    // The 千位 items are split: 定位 and 大小 on outer page 6, 单双 on outer page 7.
    QTest::addRow("千位 0") << 6 << 0 << 6 << U("选择夹_个") << 9 << U("编辑框_千位定位");
    QTest::addRow("千位 1") << 6 << 1 << 6 << U("选择夹_个") << 10 << U("编辑框_千位大小");
    QTest::addRow("千位 2") << 6 << 2 << 7 << U("选择夹_个1") << 0 << U("编辑框_千位单双");
    QTest::addRow("五星胆码") << 10 << 0 << 7 << U("选择夹_个1") << 5 << U("编辑框_五星定位");
    QTest::addRow("定位综合") << 10 << 1 << 7 << U("选择夹_个1") << 4 << U("编辑框_定位收藏夹");
    QTest::addRow("二星综合") << 10 << 2 << 4 << U("选择夹_后二1") << 3 << U("编辑框_二星收藏夹");
    QTest::addRow("三星综合") << 10 << 3 << 2 << U("选择夹_后三") << 5 << U("编辑框_三星收藏夹");
  }
  void rollUpItemsSelectTheirPages() {
    QFETCH(int, folder);
    QFETCH(int, item);
    QFETCH(int, outer);
    QFETCH(QString, inner);
    QFETCH(int, page);
    QFETCH(QString, shows);
    // Start from other pages so that the click has to change both.
    f.Find<QTabWidget>(U("选择夹_主菜单"))->setCurrentIndex(outer == 8 ? 0 : 8);
    auto* inner_tab = f.Find<QTabWidget>(inner);
    inner_tab->setCurrentIndex(page == 0 ? 1 : 0);

    RollUpMenu* roll = f.Find<RollUpMenu>(U("卷帘式菜单1"));
    // Opening the folder first makes its list visible and clickable.
    roll->setCurrentIndex(folder);
    QListWidget* list = test::FolderList(*roll, folder);
    QTRY_VERIFY(list->isVisible());
    // Clicks at the centre of the item's rectangle, as a user would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(item)).center());

    QCOMPARE(f.Find<QTabWidget>(U("选择夹_主菜单"))->currentIndex(), outer);
    QCOMPARE(inner_tab->currentIndex(), page);
    // Waited for, since the control can become visible only after the page change has been laid
    // out.
    QTRY_VERIFY(f.Find<QWidget>(shows)->isVisible());
  }

  void rollUpItemsOutsideTheTable() {
    QTabWidget* main_tab = f.Find<QTabWidget>(U("选择夹_主菜单"));
    // Inner page 2 is set so that a change to it would be seen.
    QTabWidget* first_three = f.window->InnerTab("选择夹_前三");
    first_three->setCurrentIndex(2);
    // Folders 0-3 select their outer page for any item.
    for (int folder = 0; folder <= 3; ++folder) {
      main_tab->setCurrentIndex(8);
      // Item 9 matches no page in these folders, yet the outer page is still chosen.
      f.window->OnPlanMenuItem(folder, 9);
      QCOMPARE(main_tab->currentIndex(), folder == 3 ? 3 : folder);
    }
    // The inner page was left alone.
    QCOMPARE(first_three->currentIndex(), 2);
    // Folders 4-10 and unknown folders change nothing.
    for (auto [folder, item] : {std::pair{4, 7}, {5, 3}, {6, 3}, {9, -1}, {10, 4}, {11, 0}, {-1, 0}}) {
      main_tab->setCurrentIndex(8);
      f.window->OnPlanMenuItem(folder, item);
      QCOMPARE(main_tab->currentIndex(), 8);
    }
  }

  // ---- ways of closing ----
  void closeBoxAnsweredNoKeepsTheWindow() {
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    // The ignored close event makes close() return false.
    QVERIFY(!f.window->close());
    // Runs any pending deleteLater, so a deletion would show before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f.window);
    QVERIFY(f.window->isVisible());
    const auto boxes = Shown();
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].text, QStringLiteral("您确定关闭程序？"));
    QCOMPARE(boxes[0].caption, QStringLiteral("关闭软件"));
    QCOMPARE(boxes[0].icon, MessageIcon::Question);
  }

  // The main window passes the owner for the three-star tool and none for the conversion tool; the
  // checks below show which kind ended up parented.
  void closeBoxAnsweredYesDestroysTheWindowAndWhatItOwns() {
    QWidget* owned = nullptr;
    f.window->SetToolWindowFactory(ToolWindow::ThreeStarFilter, [&](QWidget* owner) {
      owned = new QWidget(owner);
      return owned;
    });
    QWidget* ownerless = nullptr;
    f.window->SetToolWindowFactory(ToolWindow::Conversion, [&](QWidget* owner) {
      ownerless = new QWidget(owner);
      return ownerless;
    });
    // Toolbar 4 opens the three-star filter, 8 the conversion tool.
    ClickToolbar(f.window, 4);
    ClickToolbar(f.window, 8);
    QVERIFY(owned && ownerless);
    // The owned tool is its own top-level window yet is a child of the main window.
    QVERIFY(owned->isWindow() && owned->parentWidget() == f.window);
    QCOMPARE(ownerless->parentWidget(), nullptr);
    QPointer<QWidget> owned_ptr = owned, ownerless_ptr = ownerless;

    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // Deletion is deferred, so this waits for it.
    QTRY_VERIFY(f.window.isNull());
    QVERIFY(owned_ptr.isNull());       // goes with its owner
    // Only the close question was asked, and the ownerless tool outlives the main window.
    QVERIFY(!ownerless_ptr.isNull());  // stays open and keeps the program alive
    QVERIFY(ownerless_ptr->isVisible());
    QCOMPARE(Shown().size(), 1u);
    ownerless_ptr->close();
    QTRY_VERIFY(ownerless_ptr.isNull());  // closing deletes it
  }

  // Each row: first answer, second answer (NoButton means none is queued), questions expected, and
  // whether the window goes.
  void exitMenuAsksTwoQuestions_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    QTest::addRow("no") << int(QMessageBox::No) << int(QMessageBox::NoButton) << 1 << false;
    QTest::addRow("yes, then no") << int(QMessageBox::Yes) << int(QMessageBox::No) << 2 << false;
    QTest::addRow("yes, yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes) << 2 << true;
  }
  void exitMenuAsksTwoQuestions() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, questions);
    QFETCH(bool, closed);
    // Answers are given to the boxes in the order queued.
    MessageBoxSeam::QueueAnswer(static_cast<QMessageBox::StandardButton>(first));
    if (second != QMessageBox::NoButton)
      MessageBoxSeam::QueueAnswer(static_cast<QMessageBox::StandardButton>(second));
    // 退出软件 asks its own question first and, after Yes, the close question through the window's
    // closing.
    MenuItem(f.window, 0, QStringLiteral("退出软件"))->trigger();
    const auto boxes = Shown();
    QCOMPARE(static_cast<int>(boxes.size()), questions);
    QCOMPARE(boxes[0].text, QStringLiteral("您确定退出程序？"));
    QCOMPARE(boxes[0].caption, QStringLiteral("退出程序"));
    QCOMPARE(boxes[0].icon, MessageIcon::Question);
    if (questions == 2) {
      QCOMPARE(boxes[1].text, QStringLiteral("您确定关闭程序？"));
      QCOMPARE(boxes[1].caption, QStringLiteral("关闭软件"));
    }
    if (closed)
      QTRY_VERIFY(f.window.isNull());
    else {
      // Runs pending deletes so a deferred deletion would be seen.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(f.window && f.window->isVisible());
    }
  }

  void exitButtonAsksOnceAndClosesTheDatabaseFirst() {
    bool window_alive_at_db_close = false;
    int db_closes = 0;
    // Only the database hook is set; it records whether the window is still up when it runs.
    f.window->SetHooks({.close_database = [&] {
      ++db_closes;
      window_alive_at_db_close = f.window && f.window->isVisible();
    }});
    MessageBoxSeam::QueueAnswer(QMessageBox::No);
    // Toolbar 18 is the exit button; after No the database is not closed and the window stays.
    ClickToolbar(f.window, 18);
    QCOMPARE(db_closes, 0);
    QVERIFY(f.window);

    // Clears the first round's box so only the second round is counted.
    MessageBoxSeam::ClearShown();
    MessageBoxSeam::QueueAnswer(QMessageBox::Yes);
    ClickToolbar(f.window, 18);
    QTRY_VERIFY(f.window.isNull());
    QCOMPARE(db_closes, 1);
    QVERIFY(window_alive_at_db_close);
    const auto boxes = Shown();
    // The exit button asks only the exit question; the close question does not follow, unlike
    // through the menu.
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].text, QStringLiteral("您确定退出程序？"));
    QCOMPARE(boxes[0].caption, QStringLiteral("退出程序"));
  }

  // ---- countdown ----
  void countdownFollowsTheHourBands_data() {
    // Each row pairs a clock time with the remaining time expected in status part 8. For example
    // 11:00:00 gives 09:59, 22:00:00 gives 04:59 and 10:04:59 gives 00:00.
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("left");
    QTest::addRow("10:59:59") << QTime(10, 59, 59) << U("00:00");
    QTest::addRow("11:00:00") << QTime(11, 0, 0) << U("09:59");
    QTest::addRow("21:59:30") << QTime(21, 59, 30) << U("00:29");
    QTest::addRow("22:00:00") << QTime(22, 0, 0) << U("04:59");
    QTest::addRow("03:07:15") << QTime(3, 7, 15) << U("02:44");
    QTest::addRow("14:35:00") << QTime(14, 35, 0) << U("04:59");
    QTest::addRow("00:00:00") << QTime(0, 0, 0) << U("04:59");
    QTest::addRow("10:04:59") << QTime(10, 4, 59) << U("00:00");
    QTest::addRow("10:05:00") << QTime(10, 5, 0) << U("04:59");
    QTest::addRow("23:58:01") << QTime(23, 58, 1) << U("01:58");
  }
  void countdownFollowsTheHourBands() {
    QFETCH(QTime, now);
    QFETCH(QString, left);
    // The fixed clock replaces the real time. UpdateCountdown is called directly instead of
    // waiting for the timer.
    f.window->SetClock([now] { return now; });
    f.window->UpdateCountdown();
    QCOMPARE(f.window->StatusPart(8)->text(), left);
    // With no draws, the label counts from period 1.
    QCOMPARE(f.window->StatusPart(7)->text(), QStringLiteral("第1期 剩余 "));
  }

  void countdownLabelIsTheNextPeriod() {
    // The label names the period after the newest one. Empty or non-digit text gives 1. Full-width
    // digits count as digits. A value too large for a signed 64-bit integer stops at its largest
    // value, 9223372036854775807.
    const std::pair<const char*, const char*> cases[] = {
        {"180101042", "第180101043期 剩余 "},
        {"180101120", "第180101121期 剩余 "},
        {"", "第1期 剩余 "},
        {"abc", "第1期 剩余 "},
        {"１８0101001", "第180101002期 剩余 "},
        {"99999999999999999999", "第9223372036854775807期 剩余 "},
    };
    for (const auto& [period, label] : cases)
      QCOMPARE(QString::fromStdString(ComputeCountdown(period, 12, 0, 0).label), QString::fromUtf8(label));
  }

  void countdownTimerWritesTheStatusBarEverySecond() {
    // No direct call: the window's own timer must write both status parts, using the newest draw's
    // period.
    f.state->InsertDraw(0, {"180101042", "12345"});
    f.window->SetClock([] { return QTime(14, 35, 0); });
    QTRY_COMPARE_WITH_TIMEOUT(f.window->StatusPart(8)->text(), QStringLiteral("04:59"), 30000);
    QCOMPARE(f.window->StatusPart(7)->text(), QStringLiteral("第180101043期 剩余 "));
  }

  // ---- draw list ----
  void doubleClickDeletesTheRowUnderThePointer() {
    // Three draws, shown newest first.
    AddDraws(*f.state, {{"180101003", "33333"}, {"180101002", "22222"}, {"180101001", "11111"}});
    DrawListView* view = f.Find<DrawListView>(U("超级列表框"));
    QTRY_COMPARE(view->RowCount(), 3);
    const QRect row1 = view->visualRect(view->model()->index(1, 0));
    // A click selects the row, then the double click at the same point deletes it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row1.center());
    // Row 1 (180101002) went, without any question.
    QCOMPARE(f.state->DrawCount(), 2);
    QCOMPARE(f.state->DrawCell(0), std::string("180101003"));
    QCOMPARE(f.state->DrawCell(1), std::string("180101001"));
    QTRY_COMPARE(view->RowCount(), 2);
    QCOMPARE(Shown().size(), 0u);  // no question asked

    // Outside every row: nothing is deleted, even with a row selected before.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    // A point 5 pixels above the bottom of the viewport, below both remaining rows.
    const QPoint below(10, view->viewport()->height() - 5);
    // The double click hits no row, so nothing is deleted although a row is selected.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(f.state->DrawCount(), 2);
  }

  // New draws on top are inserted above the rows shown, in one step: what the view holds for
  // the rows shown before moves down with them, and the selected draw stays selected. Any other
  // change rewrites the rows, the selected row kept.
  void newDrawsOnTopAreAddedAboveTheRowsShown() {
    AddDraws(*f.state, {{"180101002", "22222"}, {"180101001", "11111"}});
    DrawListView* view = f.Find<DrawListView>(U("超级列表框"));
    QAbstractItemModel* model = view->model();
    QTRY_COMPARE(view->RowCount(), 2);
    // A persistent index follows its row, showing where the old top row ends up.
    const QPersistentModelIndex newest = model->index(0, 0);
    view->setCurrentIndex(model->index(1, 0));
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    // One write with two inserts at the top reaches the view as a single rowsInserted for rows 0
    // to 1 and no reset.
    f.state->Write(kChangeDraws, [](StateData& d) {
      d.draws.InsertDraw(0, {"180101003", "33333"});
      d.draws.InsertDraw(0, {"180101004", "44444"});
    });
    QTRY_COMPARE(view->RowCount(), 4);
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries parent, first and last row.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 1);
    QCOMPARE(reset.size(), 0);
    // Both the old top row and the selected row moved down by the two new rows: 0 to 2 and 1 to 3.
    QCOMPARE(newest.row(), 2);
    QCOMPARE(view->SelectedRow(), 3);
    QCOMPARE(view->currentIndex().row(), 3);
    const QStringList expected = {QStringLiteral("180101004"), QStringLiteral("180101003"),
                                  QStringLiteral("180101002"), QStringLiteral("180101001")};
    for (int row = 0; row < 4; ++row) {
      QCOMPARE(model->index(row, 0).data().toString(), expected[row]);
      // The number column holds the period's last digit five times, as the draws above were made.
      QCOMPARE(model->index(row, 1).data().toString(), expected[row].right(1).repeated(5));
      QCOMPARE(view->ShownDraw(row).period, expected[row].toStdString());
    }

    // Deleting is not an insert on top, so the model is reset; the selected row 3 no longer exists
    // among rows 0-2 and the selection is dropped.
    f.state->DeleteDraw(0);
    QTRY_COMPARE(view->RowCount(), 3);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(view->SelectedRow(), -1);  // row 3 is gone
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("180101003"));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("11111"));
    // With row 1 selected, deleting row 2 keeps the selection on row 1.
    view->setCurrentIndex(model->index(1, 0));
    f.state->DeleteDraw(2);
    QTRY_COMPARE(view->RowCount(), 2);
    QCOMPARE(view->SelectedRow(), 1);
    // A new draw on top moves the selection from row 1 to row 2.
    f.state->InsertDraw(0, {"180101005", "55555"});
    QTRY_COMPARE(view->RowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("180101005"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("180101003"));
    QCOMPARE(view->SelectedRow(), 2);
  }

  void doubleClickDeletesTheDrawTheUserSawWhenAnUpdateMovedIt() {
    AddDraws(*f.state, {{"180101002", "22222"}, {"180101001", "11111"}});
    DrawListView* view = f.Find<DrawListView>(U("超级列表框"));
    QTRY_COMPARE(view->RowCount(), 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    // A worker inserts a newer draw; the view has not been redrawn yet.
    f.state->Write(kChangeNone, [](StateData& d) { d.draws.InsertDraw(0, {"180101003", "33333"}); });
    // The user selected row 1, 180101001; in the state that row is now 180101002. The delete still
    // takes the draw the user saw, leaving 180101003 and 180101002.
    f.window->OnDrawListDoubleClicked();
    QCOMPARE(f.state->DrawCount(), 2);
    QCOMPARE(f.state->DrawCell(0), std::string("180101003"));
    QCOMPARE(f.state->DrawCell(1), std::string("180101002"));
  }

  void updateCommandsStartTheDrawUpdate() {
    std::vector<int> rows_at_start;
    // Each start of the update records how many draws were in the state at that moment.
    f.window->SetHooks({.start_draw_update = [&] { rows_at_start.push_back(f.state->DrawCount()); }});
    AddDraws(*f.state, {{"180101002", "22222"}, {"180101001", "11111"}});

    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("按钮_更新")), Qt::LeftButton);  // empties first
    // Toolbar 0 starts the update with the draws untouched; the button before it emptied them, so
    // 0 is seen both times.
    ClickToolbar(f.window, 0);                                                            // 开奖刷新
    MenuItem(f.window, 0, QStringLiteral("手动导入"))->trigger();
    MenuItem(f.window, 0, QStringLiteral("手动更新"))->trigger();  // does nothing
    f.state->InsertDraw(0, {"180101003", "33333"});
    // Emitting activated stands for the user choosing the same item again; by then one draw is in
    // the state.
    emit f.Find<QComboBox>(QStringLiteral("组合框_开奖"))->activated(0);  // choosing the item again
    // Single shot with a 1 ms interval gives exactly one tick.
    f.Find<QTimer>(U("时钟_更新"))->setSingleShot(true);
    f.Find<QTimer>(U("时钟_更新"))->start(1);  // one tick
    QTRY_COMPARE(rows_at_start.size(), 5u);
    // Button, toolbar, 手动导入 with no draws, then the combo box and the tick with one; 手动更新 adds
    // nothing.
    QCOMPARE(rows_at_start, (std::vector<int>{0, 0, 0, 1, 1}));
    QTRY_COMPARE(f.Find<DrawListView>(U("超级列表框"))->RowCount(), 1);
  }

  void voiceTickGoesIntoTheState() {
    auto* voice = f.Find<QCheckBox>(QStringLiteral("选择框_报号"));
    // Clicks near the left edge at mid height, where the tick box is; the first click turning
    // announcing off shows the box starts ticked.
    const QPoint box(6, voice->height() / 2);
    QTest::mouseClick(voice, Qt::LeftButton, {}, box);
    QVERIFY(!f.state->AnnounceDraws());
    QTest::mouseClick(voice, Qt::LeftButton, {}, box);
    QVERIFY(f.state->AnnounceDraws());
  }

  // ---- kind controls ----
  void kindControlsWriteTheStateThenCallTheirHandler() {
    std::vector<std::pair<std::string, int>> calls;  // handler name, record
    // Each handler records its name and the kind's record. name is captured by value because the
    // handler outlives this call.
    auto note = [&](const char* name) {
      return [&calls, name](const PlanKindInfo& kind) { calls.emplace_back(name, kind.record); };
    };
    // The six handlers are given by position, in the order the expected list checks.
    f.window->SetKindHandlers(
        {note("search"), note("save"), note("refresh"), note("periods"), note("codes"), note("favourite")});
    for (const PlanKindInfo& kind : PlanKinds()) {
      calls.clear();
      const KindControls& c = f.window->Kind(kind.record);
      c.search->click();
      c.save->click();
      c.refresh->click();
      emit c.periods->activated(6);
      // The period index also has to read 6 in the combo box itself.
      c.periods->setCurrentIndex(6);
      emit c.codes->activated(8);
      // Accuracy has no handler; its choice only reaches the state.
      emit c.accuracy->activated(3);
      c.favourite->click();
      const auto r = kind.record;
      // Each handler ran once, in the order its control was used, for this kind only.
      QCOMPARE(
          calls,
          (std::vector<std::pair<std::string, int>>{
              {"search", r}, {"save", r}, {"refresh", r}, {"periods", r}, {"codes", r}, {"favourite", r}}));
      const PlanSettings plan = f.state->Plan(r);
      QCOMPARE(plan.period_index, 6);
      QCOMPARE(plan.code_index, 8);
      QCOMPARE(plan.accuracy_index, 3);
      QVERIFY(plan.favourite);
    }
  }

  void userSelectionByKeyboardReachesTheState() {
    int handler_calls = 0;
    f.window->SetKindHandlers({.periods_selected = [&](const PlanKindInfo& kind) {
      ++handler_calls;
      // A check inside the handler only returns from it; handler_calls shows it ran.
      QCOMPARE(kind.record, 20);
    }});
    // Brings the 后二合尾 page to the front; its kind is record 20.
    f.window->OnPlanMenuItem(4, 4);  // 后二合尾
    QComboBox* periods = f.window->Kind(20).periods;
    periods->setFocus();
    // Down moves from index 2, the start value that record 19 still holds, to 3.
    QTest::keyClick(periods, Qt::Key_Down);
    QCOMPARE(periods->currentIndex(), 3);
    QCOMPARE(f.state->Plan(20).period_index, 3);
    QCOMPARE(handler_calls, 1);
    QCOMPARE(f.state->Plan(19).period_index, 2);
  }

  void theProgramsSelectionsShowWithoutRunningHandlers() {
    int handler_calls = 0;
    auto count = [&](const PlanKindInfo&) { ++handler_calls; };
    // Every handler counts; none may run.
    f.window->SetKindHandlers({count, count, count, count, count, count});
    // A change made by the program, not the user: the widgets follow it without calling handlers.
    f.state->Write(kChangePlanSettings, [](StateData& d) {
      d.Plan(5).period_index = 7;
      d.Plan(5).code_index = 25;  // past the last item: the last one shows
      d.Plan(6).code_index = -1;  // below 0: no item
      d.Plan(7).favourite = true;
      d.Plan(8).accuracy_index = 0;
    });
    QTRY_COMPARE(f.window->Kind(5).periods->currentIndex(), 7);
    // The index past the end shows the last item, 9.
    QCOMPARE(f.window->Kind(5).codes->currentText(), QStringLiteral("9"));
    QCOMPARE(f.window->Kind(6).codes->currentIndex(), -1);
    QCOMPARE(f.window->Kind(6).codes->currentText(), QString());
    QVERIFY(f.window->Kind(7).favourite->isChecked());
    // Accuracy index 0 shows 10.
    QCOMPARE(f.window->Kind(8).accuracy->currentText(), QStringLiteral("10"));
    QCOMPARE(handler_calls, 0);
  }

  void aWorkersChangesReachTheWidgetsOnTheMainThread() {
    const auto main_thread = QThread::currentThread();
    std::atomic<bool> job_on_worker{false};
    // The job runs on a worker thread; the state pointer is captured, not the fixture.
    f.runner->PostWorker("draw update", [&, state = f.state.get()](const CancelToken&) {
      job_on_worker = QThread::currentThread() != main_thread;
      state->InsertDraw(0, {"180101009", "98765"});
      state->SetStatusDraw("180101009", "98765");
      state->SetPlanText(30, "001-003期:后三定位 [01234567] 进行中...");
      state->SetFavouritesShown(FavouritesText::ThreeStar, "三星收藏");
      // Mirrors are copied, changed and written back as a whole.
      SettingsMirrors mirrors = state->Mirrors();
      mirrors.left_bracket = "【";
      mirrors.group_labels[static_cast<std::size_t>(PositionGroup::FiveStar)] = "五星";
      state->SetMirrors(mirrors);
      state->SetUpdateTimerMs(15000);
      state->SetAnnounceDraws(false);
    });
    // Each check waits, because the worker's changes reach the widgets only through the main
    // thread's event loop.
    QTRY_COMPARE(f.Find<DrawListView>(U("超级列表框"))->RowCount(), 1);
    QVERIFY(job_on_worker.load());
    QCOMPARE(f.Find<DrawListView>(U("超级列表框"))->ShownDraw(0).period, std::string("180101009"));
    // Status parts 2 and 4 show the period and numbers set by the worker.
    QTRY_COMPARE(f.window->StatusPart(2)->text(), QStringLiteral("180101009"));
    QCOMPARE(f.window->StatusPart(4)->text(), QStringLiteral("98765"));
    QTRY_COMPARE(f.window->Kind(30).plan_box->toPlainText(),
                 QStringLiteral("001-003期:后三定位 [01234567] 进行中..."));
    QTRY_COMPARE(f.window->FavouritesBox(FavouritesText::ThreeStar)->toPlainText(),
                 QStringLiteral("三星收藏"));
    QTRY_COMPARE(f.Find<QLineEdit>(U("编辑框_左括号"))->text(), QStringLiteral("【"));
    QCOMPARE(f.Find<QLineEdit>(U("编辑框_五星参数"))->text(), QStringLiteral("五星"));
    QTRY_VERIFY(f.Find<QTimer>(U("时钟_更新"))->isActive());
    QCOMPARE(f.Find<QTimer>(U("时钟_更新"))->interval(), 15000);
    QTRY_VERIFY(!f.Find<QCheckBox>(U("选择框_报号"))->isChecked());

    // An interval of 0 from the worker stops the update timer.
    f.runner->PostWorker("stop", [state = f.state.get()](const CancelToken&) { state->SetUpdateTimerMs(0); });
    QTRY_VERIFY(!f.Find<QTimer>(U("时钟_更新"))->isActive());
  }

  void typingInAFavouritesBoxIsWhatTheStateHolds() {
    QPlainTextEdit* box = f.window->FavouritesBox(FavouritesText::Position);
    // Shows the 定位综合 page, which holds the position favourites box.
    f.window->OnPlanMenuItem(10, 1);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("abc"));
    // Each keystroke reaches the state; the two-star text stays empty.
    QCOMPARE(f.state->FavouritesShown(FavouritesText::Position), std::string("abc"));
    QCOMPARE(f.state->FavouritesShown(FavouritesText::TwoStar), std::string());
  }

  // ---- tool windows, site and calculator ----
  void toolbarButtonsWithoutTheirWindowStayInert() {
    // No tool factories are set, so none of these buttons may open anything, show a box or add a
    // top-level window.
    const QWidgetList before = QApplication::topLevelWidgets();
    for (int index : {2, 4, 6, 8, 10, 16}) ClickToolbar(f.window, index);
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("按钮_添加")), Qt::LeftButton);
    QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    // Every tool kind from 0 below kToolWindowCount has no window open.
    for (int w = 0; w < kToolWindowCount; ++w)
      QCOMPARE(f.window->ToolWindowOpen(static_cast<ToolWindow>(w)), nullptr);
    QCOMPARE(Shown().size(), 0u);
  }

  void aSecondClickBringsTheOpenWindowToTheFront_data() {
    // Each row: toolbar button, tool kind, and whether the tool is parented to the main window.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("owned");
    QTest::addRow("三星缩水") << 4 << int(ToolWindow::ThreeStarFilter) << true;
    QTest::addRow("二星缩水") << 6 << int(ToolWindow::TwoStarFilter) << true;
    QTest::addRow("交集工具") << 8 << int(ToolWindow::Conversion) << false;
    QTest::addRow("倍投工具") << 10 << int(ToolWindow::BetCalculator) << false;
    QTest::addRow("群发设置") << 16 << int(ToolWindow::GroupSend) << false;
  }
  void aSecondClickBringsTheOpenWindowToTheFront() {
    QFETCH(int, button);
    QFETCH(int, which);
    QFETCH(bool, owned);
    int made = 0;
    // Counts how often the factory is asked for a window.
    f.window->SetToolWindowFactory(static_cast<ToolWindow>(which), [&](QWidget* owner) {
      ++made;
      auto* w = new QWidget(owner);
      w->setWindowTitle(QStringLiteral("tool"));
      return w;
    });
    ClickToolbar(f.window, button);
    QPointer<QWidget> first = f.window->ToolWindowOpen(static_cast<ToolWindow>(which));
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->parentWidget() == f.window, owned);
    // After minimising, a second click brings back the same window without making a new one.
    first->showMinimized();
    ClickToolbar(f.window, button);
    QCOMPARE(made, 1);
    QCOMPARE(f.window->ToolWindowOpen(static_cast<ToolWindow>(which)), first.data());
    QVERIFY(!first->isMinimized());
    // Closing deletes the tool, so the next click has to make a new one.
    first->close();
    QTRY_VERIFY(first.isNull());
    ClickToolbar(f.window, button);
    QCOMPARE(made, 2);
    QVERIFY(f.window->ToolWindowOpen(static_cast<ToolWindow>(which)));
  }

  void modalWindowsRunUntilClosed() {
    QStringList opened;
    bool add_owner_null = false;
    // The settings dialog accepts itself from inside its own modal loop, after checking that it is
    // modal.
    f.window->SetToolWindowFactory(ToolWindow::Settings, [&](QWidget* owner) {
      opened << QStringLiteral("settings");
      auto* dialog = new QDialog(owner);
      QTimer::singleShot(0, dialog, [dialog] {
        QVERIFY(dialog->isModal() || dialog->windowModality() == Qt::ApplicationModal);
        dialog->accept();
      });
      return dialog;
    });
    // The add-draw dialog records whether it got no owner and rejects itself.
    f.window->SetToolWindowFactory(ToolWindow::AddDraw, [&](QWidget* owner) {
      opened << QStringLiteral("add");
      add_owner_null = owner == nullptr;
      auto* dialog = new QDialog(owner);
      QTimer::singleShot(0, dialog, &QDialog::reject);
      return dialog;
    });
    // Toolbar 2 opens the settings dialog and returns only after it has closed, so the add-draw
    // dialog follows.
    ClickToolbar(f.window, 2);
    QTest::mouseClick(f.Find<QPushButton>(QStringLiteral("按钮_添加")), Qt::LeftButton);
    QCOMPARE(opened, UL({"settings", "add"}));
    QVERIFY(add_owner_null);
    // Once closed, the settings dialog is no longer counted as open.
    QTRY_VERIFY(!f.window->ToolWindowOpen(ToolWindow::Settings));
  }

  void siteAndCalculatorCommands() {
    // Reopened, because the settings are given at Open.
    f.Close();
    ProgramSettings settings;
    settings.site_url = "http://127.0.0.1:9/site";
    settings.calculator = "xcalc -geometry 100x100";
    f.Open(settings);
    std::vector<std::pair<ShellSeam::Action, QString>> actions;
    ShellSeam::SetRecorder([&](ShellSeam::Action a, const QString& what) { actions.emplace_back(a, what); });

    // Toolbar 12 opens the site, 打开官网 opens it too, and toolbar 14 starts the calculator with its
    // whole command line as one text.
    ClickToolbar(f.window, 12);  // no message box here
    QCOMPARE(Shown().size(), 0u);
    MenuItem(f.window, 1, QStringLiteral("打开官网"))->trigger();
    ClickToolbar(f.window, 14);
    QCOMPARE(actions.size(), 3u);
    QCOMPARE(actions[0].first, ShellSeam::Action::OpenUrl);
    QCOMPARE(actions[0].second, QStringLiteral("http://127.0.0.1:9/site"));
    QCOMPARE(actions[1].second, QStringLiteral("http://127.0.0.1:9/site"));
    QCOMPARE(actions[2].first, ShellSeam::Action::StartProgram);
    QCOMPARE(actions[2].second, QStringLiteral("xcalc -geometry 100x100"));
    // The two later commands brought exactly one box between them.
    const auto boxes = Shown();
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].text, QStringLiteral("如软件不能 更新请到百度搜寻 蓝晴雨 "));
    QCOMPARE(boxes[0].caption, QStringLiteral("信息："));
    QCOMPARE(boxes[0].icon, MessageIcon::None);
  }

  void emptySiteDoesNothing() {
    std::vector<QString> actions;
    // Default settings have no site, so toolbar 12 does nothing.
    ShellSeam::SetRecorder([&](ShellSeam::Action, const QString& what) { actions.push_back(what); });
    ClickToolbar(f.window, 12);
    QVERIFY(actions.empty());
    QCOMPARE(Shown().size(), 0u);
  }

  // No calculator on the machine, or one named that cannot start: "计算器" says which programs
  // were looked for and where to name one, and starts nothing.
  void missingCalculatorIsTold_data() {
    // Each row: the calculator setting and a part of the text the box must hold.
    QTest::addColumn<QString>("calculator");
    QTest::addColumn<QString>("says");
    // No calculator set: the box lists the programs looked for.
    QTest::newRow("none found") << QString() << U("已查找：gnome-calculator、kcalc、galculator、xcalc");
    QTest::newRow("cannot start") << U("/nonexistent/lq-calculator --mode=1")
                                  << U("计算器程序“/nonexistent/lq-calculator --mode=1”无法启动");
  }
  void missingCalculatorIsTold() {
    QFETCH(QString, calculator);
    QFETCH(QString, says);
    f.Close();
    ProgramSettings settings;
    settings.calculator = calculator.toStdString();
    // A known settings path, so the message can be checked for where to name a calculator.
    settings.settings_file = "/home/user/lqplan/lqycq.ini";
    f.Open(settings);
    ClickToolbar(f.window, 14);  // the program really is started: it cannot be
    const auto boxes = Shown();
    QCOMPARE(boxes.size(), 1u);
    QVERIFY2(boxes[0].text.contains(says), qPrintable(boxes[0].text));
    // The box points to the [tools] section of that file and gives an example line.
    QVERIFY(boxes[0].text.contains(U("/home/user/lqplan/lqycq.ini 的 [tools] 一节")));
    QVERIFY(boxes[0].text.contains(U("calculator=gnome-calculator")));
    QCOMPARE(boxes[0].caption, U("计算器"));
    QCOMPARE(boxes[0].icon, MessageIcon::Warning);
  }

  // ---- start-up and start window ----
  void createdEventRunsItsStepsInOrder() {
    QStringList steps;
    // The version hook calls done at once, so the remaining steps run within OnMainWindowCreated.
    f.window->SetHooks({.version_check =
                            [&](const std::function<void()>& done) {
                              steps << QStringLiteral("version");
                              done();
                            },
                        .open_database = [&] { steps << QStringLiteral("database"); },
                        .start_draw_update = [&] { steps << QStringLiteral("update"); }});
    f.window->OnMainWindowCreated();
    QCOMPARE(steps, UL({"version", "database", "update"}));
    // Start-up also gives the window a title.
    QVERIFY(!f.window->windowTitle().isEmpty());
  }

  void startWindowThatCannotBeMadeStopsWithItsMessage() {
    // A factory that throws and one that returns null both give null, and each shows the failure
    // message.
    QCOMPARE(LoadStartWindow([]() -> MainWindow* { throw std::bad_alloc(); }), nullptr);
    QCOMPARE(LoadStartWindow([]() -> MainWindow* { return nullptr; }), nullptr);
    const auto boxes = Shown();
    QCOMPARE(boxes.size(), 2u);
    QCOMPARE(boxes[0].text, QStringLiteral("载入启动窗口失败"));

    bool created = false;
    MainWindow* second = LoadStartWindow([&] {
      // The window's update hook records when start-up ran.
      auto* w = new MainWindow(*f.state, *f.runner, {});
      w->SetHooks({.start_draw_update = [&] { created = true; }});
      return w;
    });
    QVERIFY(second && second->isVisible());
    QVERIFY(!created);  // start-up runs from the event loop, not inside the load
    QTRY_VERIFY(created);
    // The window returned by LoadStartWindow is deleted by the caller here.
    delete second;
  }

  // The steps after the version check wait for its end, and never run once the window has
  // gone meanwhile (closed during a slow version check).
  void createdEventWaitsForTheVersionCheckAndStopsWithTheWindow() {
    QStringList steps;
    std::function<void()> finish_check;
    auto hooks = [&] {
      // The version hook keeps done instead of calling it, so the steps after it wait.
      return MainWindowHooks{
          .version_check = [&](std::function<void()> done) { finish_check = std::move(done); },
          .open_database = [&] { steps << QStringLiteral("database"); },
          .start_draw_update = [&] { steps << QStringLiteral("update"); }};
    };
    f.window->SetHooks(hooks());
    f.window->OnMainWindowCreated();
    QVERIFY(steps.isEmpty());
    QVERIFY(finish_check);
    // Calling done later runs the remaining steps in order.
    finish_check();
    QCOMPARE(steps, UL({"database", "update"}));

    steps.clear();
    finish_check = nullptr;
    // A second window whose done is called only after the window is deleted: no step may run then.
    auto* gone = new MainWindow(*f.state, *f.runner, {});
    gone->SetHooks(hooks());
    gone->OnMainWindowCreated();
    QVERIFY(finish_check);
    delete gone;
    finish_check();
    QVERIFY(steps.isEmpty());
  }

  // Once the program has begun to end (an accepted update, the exit routine removing the
  // windows left) the steps after the version check never run, though the window is still
  // there. Last of all: the program's end cannot be undone in this process.
  void createdEventStepsNeverRunOnceTheProgramIsEnding() {
    QStringList steps;
    std::function<void()> finish_check;
    f.window->SetHooks({.version_check = [&](std::function<void()> done) { finish_check = std::move(done); },
                        .open_database = [&] { steps << QStringLiteral("database"); },
                        .start_draw_update = [&] { steps << QStringLiteral("update"); }});
    f.window->OnMainWindowCreated();
    QVERIFY(finish_check);
    // Marks the program as ending before the version check finishes.
    MarkProgramEnding();
    finish_check();
    // Runs events too, in case the steps were only queued.
    QCoreApplication::processEvents();
    QVERIFY(steps.isEmpty());
    QVERIFY(!f.window.isNull());
  }
};

LQ_WINDOW_TEST_MAIN(MainWindowCommandsTest)
#include "main_window_commands_test.moc"
