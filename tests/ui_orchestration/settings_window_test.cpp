// SettingsWindow ("系统设置") on the real main window: opened from the toolbar, its controls,
// the stored values it shows, and what a save writes, mirrors, recomputes and says.
#include "ui/settings_window/settings_window.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "orchestration_window_fixture.h"
#include "plans/plan_text.h"
#include "ui/common/close_to_tray.h"

namespace lq::ui::test {

// Each test opens a SettingsWindow of its own, through OpenSettings or through the toolbar, over
// the fixture's loaded window.
class SettingsWindowTest : public QObject {
  Q_OBJECT

  OrchestrationFixture f;
  // A QPointer turns null when the window deletes itself on close, so cleanup and later checks can
  // see whether it still exists.
  QPointer<SettingsWindow> settings;

  // The window has no parent and deletes itself on close; Settle lets the window's queued loading
  // run before a test reads its boxes.
  void OpenSettings(lq::test::RecordingRecords& db) {
    settings = new SettingsWindow(*f.state, *f.runner, db, nullptr);
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->show();
    f.Settle();
  }
  // Gives nullptr when the window has no line edit with that object name.
  QLineEdit* Box(const char* name) const { return settings->findChild<QLineEdit*>(U(name)); }
  void SaveAndWaitForMessage() {
    // Clearing the shown messages first makes the wait for exactly one message count only this
    // save's message.
    MessageBoxSeam::ClearShown();
    QTest::mouseClick(settings->findChild<QPushButton*>(U("按钮_保存设置")), Qt::LeftButton);
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    // Settle lets the recomputes started by the save finish before the caller checks the plan
    // texts.
    f.Settle();
  }
  void SetDraws(int count) {
    f.state->Write(kChangeDraws, [&](StateData& d) { d.draws = lq::test::SampleDraws(count); });
  }

  // The steps of SaveDuringTheStartUpWaitsForTheDatabase inside the modal window.
  void SaveDuringTheStartUp(const std::function<void()>& finish_check) {
    // Until the database opens, a click on save writes nothing and shows no message; the button is
    // disabled, its caption changes and it gets a tooltip; 挂 is read-only; 十位参数 shows the
    // definition's text.
    auto* save = settings->findChild<QPushButton*>(U("按钮_保存设置"));
    QVERIFY(save != nullptr);
    const int accepted = f.db.writes_accepted;
    QTest::mouseClick(save, Qt::LeftButton);
    f.Settle();
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{0});  // no "保存失败！"
    QCOMPARE(f.db.writes_accepted, accepted);
    QVERIFY(!save->isEnabled());
    QVERIFY(save->text() != U("保存设置") && !save->toolTip().isEmpty());
    QVERIFY(Box("编辑框_挂")->isReadOnly());
    QCOMPARE(Box("编辑框_十位参数")->text(), U("十位"));  // the definition's text until then

    finish_check();  // the version check ends: the start-up opens the database
    f.Settle();
    // Once the database is open, the stored "十" of record 2 replaces the definition's text.
    QCOMPARE(Box("编辑框_十位参数")->text(), U("十"));
    QVERIFY(save->isEnabled());
    QCOMPARE(save->text(), U("保存设置"));
    QVERIFY(!Box("编辑框_挂")->isReadOnly());
    Box("编辑框_挂")->setText(U("X"));
    SaveAndWaitForMessage();
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("保存成功！"));
    // 挂 lands on record 1, and record 2's 参数 is written back with the value shown.
    QCOMPARE(f.db.Get(1, "挂"), FieldValue{std::string("X")});
    QCOMPARE(f.db.Get(2, "参数"), FieldValue{std::string("十")});

    // A save against a database that refuses writes still reports failure after the start-up has
    // finished.
    f.db.fail_writes = true;
    SaveAndWaitForMessage();
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("保存失败！"));
  }

 private slots:
  void init() { f.OpenLoaded(); }
  // The window is deleted if it still exists (deleting a null pointer does nothing) before the
  // fixture closes.
  void cleanup() {
    delete settings.data();
    f.Close();
  }

  void ToolbarOpensItModalWithItsControls() {
    // InstallSettingsWindow connects the toolbar's 参数设置 button to the settings window.
    InstallSettingsWindow(*f.window, f.db, nullptr);
    bool seen = false;
    // The zero-time timer fires inside the modal window's event loop, while the toolbar click has
    // not yet returned.
    QTimer::singleShot(0, [&] {
      SettingsWindow* w = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == U("SettingsWindow") && top->isVisible())
          w = qobject_cast<SettingsWindow*>(top);
      // If the window is not found, the lambda returns with seen still false, and the check at the
      // end fails.
      if (w == nullptr) return;
      seen = true;
      QCOMPARE(w->windowTitle(), U("系统设置"));
      QCOMPARE(w->size(), QSize(273, 302));
      QVERIFY(w->isModal() || w->windowModality() != Qt::NonModal);
      QCOMPARE(w->parentWidget(), nullptr);
      // Closing the window ends its modal loop, so ClickToolbarButton returns.
      w->close();
    });
    ClickToolbarButton(*f.window, "参数设置");  // returns when the window is closed
    f.db.fail_writes = false;
    QVERIFY(seen);
  }

  void ControlsStandInTwoColumnsWithTheirLabels() {
    OpenSettings(f.db);
    // One row per line edit: object name, the text of the label whose buddy it is, and the column
    // (0 for left, 1 for right).
    struct Row {
      const char* name;
      const char* label;
      int column;
    };
    const Row rows[] = {
        {"编辑框_前三参数", "前三参数", 0}, {"编辑框_中三参数", "中三参数", 0},
        {"编辑框_后三参数", "后三参数", 0}, {"编辑框_前二参数", "前二参数", 0},
        {"编辑框_后二参数", "后二参数", 0}, {"编辑框_群发数量", "群发量", 0},
        {"编辑框_左括号", "左括号", 0},     {"编辑框_中", "中奖", 0},
        {"编辑框_进行中", "进行中", 0},     {"编辑框_万位参数", "万位参数", 1},
        {"编辑框_千位参数", "千位参数", 1}, {"编辑框_百位参数", "百位参数", 1},
        {"编辑框_十位参数", "十位参数", 1}, {"编辑框_个位参数", "个位参数", 1},
        {"编辑框_五星参数", "五星参数", 1}, {"编辑框_右括号", "右括号", 1},
        {"编辑框_挂", "无中", 1},           {"编辑框_公式数", "公式搜索", 1},
    };
    // Exactly the 18 boxes listed below, with no extra line edits.
    QCOMPARE(settings->findChildren<QLineEdit*>().size(), 18);
    // Labels are keyed by their buddy widget, so each box can be matched with its label text.
    QMap<QWidget*, QString> labels;
    for (QLabel* label : settings->findChildren<QLabel*>())
      if (label->buddy() != nullptr) labels[label->buddy()] = label->text();
    int last_y[2] = {-1, -1};
    int column_x[2] = {-1, -1};
    for (const Row& row : rows) {
      QLineEdit* box = Box(row.name);
      QVERIFY2(box != nullptr, row.name);
      QCOMPARE(labels.value(box), U(row.label));
      QVERIFY(box->y() > last_y[row.column]);  // top to bottom in the listed order
      last_y[row.column] = box->y();
      // The first box of a column sets that column's x, and every later box in the column must
      // share it.
      if (column_x[row.column] < 0) column_x[row.column] = box->x();
      QCOMPARE(box->x(), column_x[row.column]);
    }
    QVERIFY(column_x[0] < column_x[1]);
    auto* combo = settings->findChild<QComboBox*>(U("组合框1"));
    auto* save = settings->findChild<QPushButton*>(U("按钮_保存设置"));
    QCOMPARE(labels.value(combo), U("始期"));
    QCOMPARE(save->text(), U("保存设置"));
    // The 始期 combo box stands below the left column and to the left of the right column.
    QVERIFY(combo->y() > last_y[0] && combo->x() < column_x[1]);
    // The save button reaches below the top of the right column's last box and stands to the right
    // of the combo box.
    QVERIFY(save->y() + save->height() > last_y[1] && save->x() > combo->x() + combo->width());
  }

  void ShowsTheStoredSettingsWithoutADatabaseTheDefinitionTexts() {
    // The other values shown (L1, L11, 中, 3, 300) come from the records the fixture filled; only
    // 十位参数 is overridden here.
    f.db.Set(2, "参数", std::string("十"));
    OpenSettings(f.db);
    QCOMPARE(Box("编辑框_十位参数")->text(), U("十"));
    QCOMPARE(Box("编辑框_个位参数")->text(), U("L1"));
    QCOMPARE(Box("编辑框_五星参数")->text(), U("L11"));
    QCOMPARE(Box("编辑框_中")->text(), U("中"));
    QCOMPARE(Box("编辑框_群发数量")->text(), U("3"));
    QCOMPARE(Box("编辑框_公式数")->text(), U("300"));
    // Deleted before the second window opens, so only one settings window is up at a time.
    delete settings.data();

    // With the database closed, every box falls back to its definition text.
    lq::test::RecordingRecords closed;
    closed.open = false;
    OpenSettings(closed);
    QCOMPARE(Box("编辑框_中")->text(), U("中了√"));
    QCOMPARE(Box("编辑框_左括号")->text(), U("【"));
    QCOMPARE(Box("编辑框_前三参数")->text(), U("前三"));
    QCOMPARE(Box("编辑框_公式数")->text(), U("500"));
  }

  void NewHitWordReachesEveryPlanAndIsStored() {
    // The hit word is stored as "中了√" and reloaded, so the plans are recomputed with it before the
    // window opens.
    f.db.Set(1, "中", std::string("中了√"));
    LoadPlanSettings(*f.state, f.db);
    OpenSettings(f.db);
    int with_hits = 0;
    for (int r = 1; r <= kPlanKindCount; ++r)
      if (f.state->PlanText(r).find("中了√") != std::string::npos) ++with_hits;
    // More than ten kinds contain the old word, so the later count compares against a non-trivial
    // number.
    QVERIFY(with_hits > 10);
    Box("编辑框_中")->setText(U("中"));
    SaveAndWaitForMessage();
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("保存成功！"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, U("保存设置"));
    QCOMPARE(MessageBoxSeam::Shown().front().icon, MessageIcon::Information);
    int hits_now = 0;
    for (int r = 1; r <= kPlanKindCount; ++r) {
      const std::string text = f.state->PlanText(r);
      QVERIFY(text.find("中了√") == std::string::npos);
      // A hit line now ends in "]期中": the closing bracket, 期, the new word and the line end.
      if (text.find("]期中\r\n") != std::string::npos) ++hits_now;
      QCOMPARE(Lines(f.window->Kind(r).plan_box), Lines(text));
    }
    QCOMPARE(hits_now, with_hits);
    // The running program's mirror of the hit word follows the save.
    QCOMPARE(f.state->Mirrors().hit, std::string("中"));
    QCOMPARE(f.db.Get(1, "中"), FieldValue{std::string("中")});
    QVERIFY(settings->isVisible());  // the window stays open
  }

  void SaveWritesRecordOneAndTheLabelsInOneTransaction() {
    OpenSettings(f.db);
    Box("编辑框_后三参数")->setText(U("H3"));
    Box("编辑框_公式数")->setText(U("abc"));
    Box("编辑框_群发数量")->setText(U("2x"));
    f.db.trace.clear();
    SaveAndWaitForMessage();
    std::vector<std::string> writes;
    for (const std::string& entry : f.db.trace)
      if (entry.rfind("write", 0) == 0) writes.push_back(entry);
    // Eleven writes: record 1, then records 2 to 11, each carrying its 参数.
    QCOMPARE(writes.size(), std::size_t{11});
    // One transaction: begin, the eleven records, commit.
    QCOMPARE(std::count(f.db.trace.begin(), f.db.trace.end(), std::string("begin")), 1);
    QCOMPARE(f.db.trace.front(), std::string("begin"));
    // The begin sits at index 0, the writes at 1 to 11 and the commit at 12.
    QCOMPARE(f.db.trace[12], std::string("commit"));
    // Record 1 holds the words, the brackets, both counts and its own 参数 "L1", with the
    // non-numeric values stored as text.
    QCOMPARE(writes[0], std::string("write 1 进行=\"进行\" 中=\"中\" 挂=\"挂\" 左括号=\"[\" 右括号=\"]\" "
                                    "公式数=\"abc\" 参数=\"L1\" 群发数量=\"2x\""));
    // Record 8 carries 后三参数, the "H3" typed above.
    QCOMPARE(writes[7], std::string("write 8 参数=\"H3\""));
    for (int r = 2; r <= 11; ++r)
      QVERIFY(writes[static_cast<std::size_t>(r - 1)].rfind("write " + std::to_string(r) + " 参数=", 0) == 0);
    // Stored exactly as typed; 群发数量 "2x" is read by its leading number: two lines a block.
    QCOMPARE(f.state->Mirrors().formula_count, std::string("abc"));
    QCOMPARE(f.state->Mirrors().send_count, std::string("2x"));
    // Plan record 30 shows the new 后三 parameter once recomputed.
    QVERIFY(f.state->PlanText(30).find("H3") != std::string::npos);
    // With "2x" read as 2, of the three lines a, b and c the block keeps b and c and adds an empty
    // line.
    QCOMPARE(FavouritesBlock("a\r\nb\r\nc\r\n", f.state->Mirrors().send_count),
             std::string("b\r\nc\r\n\r\n"));
  }

  void StartPeriodIsTheThirtyFirstNewestOrNone() {
    SetDraws(31);
    OpenSettings(f.db);
    auto* combo = settings->findChild<QComboBox*>(U("组合框1"));
    // 31 draws give 31 items, with row 0 as item 0; item 30 is row 30, the 31st newest.
    QCOMPARE(combo->count(), 31);
    QCOMPARE(combo->currentIndex(), 30);
    const std::string row30 = f.state->DrawCell(30, 0);
    QCOMPARE(combo->currentText(), QString::fromStdString(row30));
    QCOMPARE(combo->itemText(0), QString::fromStdString(f.state->DrawCell(0, 0)));
    SaveAndWaitForMessage();
    QCOMPARE(f.state->StartPeriod(), row30);
    delete settings.data();

    // With only 30 draws there is no 31st row: nothing is selected even though a start period was
    // set, and the save stores an empty start period.
    SetDraws(30);
    f.state->SetStartPeriod(f.state->DrawCell(15, 0));
    OpenSettings(f.db);
    combo = settings->findChild<QComboBox*>(U("组合框1"));
    QCOMPARE(combo->count(), 30);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString());
    SaveAndWaitForMessage();
    QCOMPARE(f.state->StartPeriod(), std::string());
  }

  void FailedWritesSayFailureYetTheRunningStateFollows() {
    OpenSettings(f.db);
    // The write fails, yet the mirror and the plans follow the typed "X" while the database keeps
    // "挂".
    f.db.fail_writes = true;
    Box("编辑框_挂")->setText(U("X"));
    SaveAndWaitForMessage();
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("保存失败！"));
    QCOMPARE(MessageBoxSeam::Shown().front().caption, U("保存设置"));
    QCOMPARE(MessageBoxSeam::Shown().front().icon, MessageIcon::Warning);
    QCOMPARE(f.state->Mirrors().miss, std::string("X"));
    bool recomputed = false;
    for (int r = 1; r <= kPlanKindCount; ++r)
      recomputed |= f.state->PlanText(r).find("]期X\r\n") != std::string::npos;
    QVERIFY(recomputed);
    QCOMPARE(f.db.Get(1, "挂"), FieldValue{std::string("挂")});
  }

  // Opened from the toolbar while the start-up still waits on the version check, before the
  // database is opened: the window waits for the opening (its save button says why) instead of
  // failing; then it shows the stored values and saves them, and a save that truly fails still
  // says so.
  void SaveDuringTheStartUpWaitsForTheDatabase() {
    std::function<void()> finish_check;  // the version server has not answered yet
    f.db.open = false;
    f.db.fail_writes = false;
    f.db.Set(2, "参数", std::string("十"));
    // version_check keeps the done callback without calling it, so the start-up stalls;
    // open_database only marks the database as open.
    f.window->SetHooks({.version_check = [&](std::function<void()> done) { finish_check = std::move(done); },
                        .open_database = [&] { f.db.open = true; }});
    InstallSettingsWindow(*f.window, f.db, nullptr);
    // Starting up runs the version_check hook, which is why finish_check is set right after.
    f.window->OnMainWindowCreated();
    QVERIFY(finish_check);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == U("SettingsWindow") && top->isVisible())
          settings = qobject_cast<SettingsWindow*>(top);
      if (settings.isNull()) return;
      seen = true;
      SaveDuringTheStartUp(finish_check);
      // The window may already be gone; otherwise closing it ends the modal loop.
      if (settings) settings->close();
    });
    ClickToolbarButton(*f.window, "参数设置");  // returns when the window is closed
    // SaveDuringTheStartUp leaves fail_writes set to true.
    f.db.fail_writes = false;
    QVERIFY(seen);
  }
  void ShortDatabaseIsNotWrittenAtAll() {
    // Records 6 to 11 are not there: the save is refused whole, nothing lands on record 5.
    lq::test::RecordingRecords short_db(5);
    // The edited boxes touch record 1 and records beyond 5, so the save needs records the database
    // lacks.
    lq::test::FillPlanRecords(short_db);
    OpenSettings(short_db);
    Box("编辑框_五星参数")->setText(U("W"));
    Box("编辑框_个位参数")->setText(U("U"));
    Box("编辑框_挂")->setText(U("X"));
    short_db.trace.clear();
    SaveAndWaitForMessage();
    QCOMPARE(MessageBoxSeam::Shown().front().text, U("保存失败！"));
    QCOMPARE(short_db.writes_accepted, 0);
    // The save is rolled back: record 5 keeps "L5", and record 1 keeps "L1" and "挂".
    QCOMPARE(short_db.trace.back(), std::string("rollback"));
    QCOMPARE(short_db.Get(5, "参数"), FieldValue{std::string("L5")});
    QCOMPARE(short_db.Get(1, "参数"), FieldValue{std::string("L1")});
    QCOMPARE(short_db.Get(1, "挂"), FieldValue{std::string("挂")});
    QCOMPARE(f.state->Mirrors().miss, std::string("X"));  // the running program follows the boxes
  }

  // 关闭时最小化到托盘: off by default, kept in lqycq.ini as soon as it is ticked (the file's
  // other lines kept), shown ticked by the next window; a file that cannot be written leaves
  // the box as it was and says why.
  void CloseToTrayIsKeptInTheSettingsFile() {
    // The temporary folder and the ini file inside it are removed when the test ends.
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("lqycq.ini"));
    {
      QFile file(ini);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // An existing section, so the test can check that the file's other lines survive.
      file.write("[tools]\ncalculator=xcalc\n");
    }
    lq::test::RecordingRecords db;
    OpenSettings(db);
    auto* box = settings->findChild<QCheckBox*>(U("选择框_关闭时最小化到托盘"));
    QVERIFY(box);
    QVERIFY(!box->isEnabled());  // no file to keep it in yet
    // Giving the window a file enables the box, which starts unticked.
    settings->SetSettingsFile(ini);
    QVERIFY(box->isEnabled());
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(lq::ui::CloseToTrayWanted(ini));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The original lines stay as they were, followed by an empty line and the new [tray] section.
    QCOMPARE(file.readAll(), QByteArray("[tools]\ncalculator=xcalc\n\n[tray]\nminimize_on_close=true\n"));
    settings->close();
    // A new window reads the file and shows the box ticked.
    OpenSettings(db);
    settings->SetSettingsFile(ini);
    box = settings->findChild<QCheckBox*>(U("选择框_关闭时最小化到托盘"));
    QVERIFY(box->isChecked());
    // Unticking writes false, so CloseToTrayWanted reads it as off.
    box->click();
    QVERIFY(!lq::ui::CloseToTrayWanted(ini));

    // The folder "gone" does not exist, so writing the file fails.
    const QString nowhere = folder.filePath(QStringLiteral("gone/lqycq.ini"));
    settings->SetSettingsFile(nowhere);
    MessageBoxSeam::ClearShown();
    box->click();
    // The box stays unticked, and one message names the path that could not be written.
    QVERIFY(!box->isChecked());
    QCOMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    QVERIFY(MessageBoxSeam::Shown().front().text.contains(nowhere));
    settings->close();
  }
};

}  // namespace lq::ui::test

LQ_WINDOW_TEST_MAIN(lq::ui::test::SettingsWindowTest)
#include "settings_window_test.moc"
