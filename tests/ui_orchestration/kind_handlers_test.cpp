// The per-kind handlers on the real main window: the count combo boxes and the refresh button
// recompute the kind's plan, the favourites box rebuilds the favourites boxes, the save button
// stores the kind's record and tells how it went.
#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "orchestration_window_fixture.h"
#include "plans/compute_plan.h"

namespace lq::ui::test {

// The automatic send as the tests see it: counts the sends, each taking a while.
struct SlowCountingSend final : AutoSend {
  // Atomic so that a Send called on another thread can bump the count while the test reads it with
  // load().
  std::atomic<int> sends{0};
  void Send() override {
    // The 30 ms pause keeps the refresh running long enough for the favourites click in
    // FavouritesClickWhileARefreshRunsEndsWithTheRebuildsResult to land while it is still
    // underway.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++sends;
  }
};

class KindHandlersTest : public QObject {
  Q_OBJECT

  OrchestrationFixture f;

  // Each finder looks a widget up by its object name, a fixed prefix followed by the kind's name,
  // and gives nullptr when no widget has that name.
  QComboBox* Periods(const char* kind) { return f.Find<QComboBox>(U("组合框_期数_") + U(kind)); }
  QComboBox* Codes(const char* kind) { return f.Find<QComboBox>(U("组合框_码数_") + U(kind)); }
  QCheckBox* Favourite(const char* kind) { return f.Find<QCheckBox>(U("选择框_搜藏夹_") + U(kind)); }
  QPushButton* Button(const char* prefix, const char* kind) {
    return f.Find<QPushButton>(U(prefix) + U(kind));
  }
  // Expects a kind name that FindPlanKindByName knows; its result is dereferenced as it stands.
  static int RecordOf(const char* kind) { return FindPlanKindByName(kind)->record; }

 private slots:
  // Each test starts on a freshly opened window with 24 sample draws, the settings loaded and the
  // handlers bound.
  void init() { f.OpenLoaded(); }
  void cleanup() { f.Close(); }

  // One row per kind, so the test below runs once for each of these seven kinds.
  void ChoosingFivePeriodsRecomputesThatPlanOnly_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"个位定位", "千位单双", "五星定位", "后二杀码", "前二大小", "中三跨度", "前三合尾"})
      QTest::newRow(kind) << U(kind);
  }
  void ChoosingFivePeriodsRecomputesThatPlanOnly() {
    QFETCH(QString, kind);
    const std::string name = kind.toStdString();
    const int record = FindPlanKindByName(name)->record;
    // Choosing "4" first makes the later "5" a real change of index, so its handler fires even if
    // "5" was already shown.
    Choose(Periods(name.c_str()), U("4"));
    f.Settle();
    // The snapshot is taken after the "4" recompute has settled, so the comparison isolates what
    // the "5" choice changes.
    const auto before = f.state->Read([](const StateData& d) { return d.plan_texts; });
    Choose(Periods(name.c_str()), U("5"));
    f.Settle();
    QCOMPARE(f.state->Plan(record).period_index, 4);
    const auto after = f.state->Read([](const StateData& d) { return d.plan_texts; });
    // Records run from 1 to kPlanKindCount and plan_texts is indexed by record - 1; every other
    // kind's text must be byte for byte the same.
    for (int r = 1; r <= kPlanKindCount; ++r) {
      if (r == record) continue;
      QCOMPARE(after[static_cast<std::size_t>(r - 1)], before[static_cast<std::size_t>(r - 1)]);
    }
    const std::string text = after[static_cast<std::size_t>(record - 1)];
    QVERIFY(text != before[static_cast<std::size_t>(record - 1)]);
    // Rounds of up to five periods: a line "first-last" spans five numbers.
    const std::string first_line = text.substr(0, text.find("\r\n"));
    // Characters 0 to 2 hold the first period and 4 to 6 the last, skipping the separator at 3; a
    // line starting "012-016" gives 12 and 16, a difference of 4, which is five periods.
    const int first = std::stoi(first_line.substr(0, 3));
    const int last = std::stoi(first_line.substr(4, 3));
    QCOMPARE(last - first, 4);
    // The kind's box must show the same lines as the state, with the "\r" of each line end
    // dropped.
    QCOMPARE(Lines(f.window->Kind(record).plan_box), Lines(text));
  }

  void ChoosingACodeCountRecomputesWithIt() {
    const int record = RecordOf("百位定位");
    Choose(Codes("百位定位"), U("2"));
    f.Settle();
    const std::string two = f.state->PlanText(record);
    Choose(Codes("百位定位"), U("7"));
    f.Settle();
    // Item "7" sits at index 6, just as "5" sat at index 4 above.
    QCOMPARE(f.state->Plan(record).code_index, 6);
    QVERIFY(f.state->PlanText(record) != two);
    // The prediction between the brackets holds seven digits.
    const std::string line = two.substr(0, two.find("\r\n"));
    const std::string seven = f.state->PlanText(record).substr(0, f.state->PlanText(record).find("\r\n"));
    // Going from two digits to seven adds five one-byte characters between the brackets, provided
    // the rest of the first line stays the same.
    QVERIFY(seven.size() == line.size() + 5);
  }

  void SelectionsSetByTheProgramComputeNothing() {
    f.state->SetFavourite(RecordOf("个位定位"), true);
    LoadPlanSettings(*f.state, f.db);
    f.Settle();
    // Had the re-read selections started computations, blocks would have been appended twice.
    const auto texts = f.state->Read([](const StateData& d) { return d.favourites_texts; });
    const auto shown = f.state->Read([](const StateData& d) { return d.favourites_shown; });
    // Equal texts and shown texts mean the favourites boxes were built exactly once; a second
    // build would have made them differ.
    QCOMPARE(texts, shown);
    // The first box is not empty, so the block of the ticked 个位定位 did reach it.
    QVERIFY(!shown[0].empty());
  }

  void RefreshButtonRecomputesButLeavesTheFavouritesBoxes() {
    const int record = RecordOf("十位定位");
    Favourite("十位定位")->click();
    f.Settle();
    const QString box = Lines(f.window->FavouritesBox(FavouritesText::Position));
    const std::string before = f.state->PlanText(record);
    // Changing the formula alone does not recompute, as the next line checks; only the refresh
    // click below makes the text change.
    f.state->SetAppliedFormula(record, "E*9+D");
    QCOMPARE(f.state->PlanText(record), before);
    Button("按钮_刷新计划_", "十位定位")->click();
    f.Settle();
    QVERIFY(f.state->PlanText(record) != before);
    // The favourites box keeps its old lines even though the kind's plan text changed.
    QCOMPARE(Lines(f.window->FavouritesBox(FavouritesText::Position)), box);
  }

  // "box" is the FavouritesText index expected to receive the kind's block: 0, 1 or 2.
  void TickingAndUntickingShowAndRemoveTheBlockInTheKindsBox_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("box");
    QTest::newRow("万位单双") << U("万位单双") << 0;
    QTest::newRow("五星定位") << U("五星定位") << 0;
    QTest::newRow("前二合尾") << U("前二合尾") << 1;
    QTest::newRow("后三胆码") << U("后三胆码") << 2;
  }
  void TickingAndUntickingShowAndRemoveTheBlockInTheKindsBox() {
    QFETCH(QString, kind);
    QFETCH(int, box);
    const std::string name = kind.toStdString();
    const int record = RecordOf(name.c_str());
    QTest::mouseClick(Favourite(name.c_str()), Qt::LeftButton);
    f.Settle();
    QVERIFY(Favourite(name.c_str())->isChecked());
    // The block is built with a send count of "3", matching what the boxes are expected to show.
    const std::string block = FavouritesBlock(f.state->PlanText(record), "3");
    QVERIFY(!block.empty());
    // Only box `box` holds the block and every other box stays empty; QTRY because the boxes
    // update through queued events.
    for (int b = 0; b < kFavouritesCount; ++b) {
      const QPlainTextEdit* shown = f.window->FavouritesBox(static_cast<FavouritesText>(b));
      QTRY_COMPARE(Lines(shown), b == box ? Lines(block) : QString());
    }
    // The second click unticks the kind, and its block must leave the box, which ends up empty.
    QTest::mouseClick(Favourite(name.c_str()), Qt::LeftButton);
    f.Settle();
    QTRY_COMPARE(Lines(f.window->FavouritesBox(static_cast<FavouritesText>(box))), QString());
  }

  void FavouritesClickWhileARefreshRunsEndsWithTheRebuildsResult() {
    // With 3000 draws and a slow Send, the refresh of all plans runs long enough to overlap the
    // click.
    f.state->Write(kChangeDraws, [](StateData& d) { d.draws = lq::test::SampleDraws(3000); });
    LoadPlanSettings(*f.state, f.db);
    SlowCountingSend send;
    // With auto_send set, the refresh calls Send, which is what the counter observes.
    f.state->Write(kChangeNone, [](StateData& d) { d.send_flags.auto_send = 1; });
    QVERIFY(PostRefreshAllPlansThread(*f.runner, *f.state, &send));
    QTest::mouseClick(Favourite("后二定位"), Qt::LeftButton);
    f.Settle();
    // Over the refresh and the click together, exactly one send reaches the counter.
    QCOMPARE(send.sends.load(), 1);
    const std::string block = FavouritesBlock(f.state->PlanText(RecordOf("后二定位")), "3");
    QVERIFY(!block.empty());
    // The TwoStar box ends up with the block built from the final plan text, the result of the
    // favourites rebuild.
    QTRY_COMPARE(Lines(f.window->FavouritesBox(FavouritesText::TwoStar)), Lines(block));
  }

  void SaveStoresTheKindsRecordAndSaysSo() {
    // The expected trace below shows that the indices are stored (period "5" as 4, code "2" as 1)
    // under the kind's record 18, not the captions.
    Choose(Periods("后二杀码"), U("5"));
    Choose(Codes("后二杀码"), U("2"));
    f.state->SetAppliedFormula(RecordOf("后二杀码"), "A-B");
    // The trace is cleared after the setup, so only the save's begin, write and commit remain to
    // compare.
    f.db.trace.clear();
    MessageBoxSeam::ClearShown();
    QTest::mouseClick(Button("按钮_保存设置_", "后二杀码"), Qt::LeftButton);
    // QTRY because the message may arrive only after queued work has run.
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    const MessageRecord& shown = MessageBoxSeam::Shown().front();
    QCOMPARE(shown.text, U("保存成功！"));
    QCOMPARE(shown.caption, U("保存设置"));
    QCOMPARE(shown.icon, MessageIcon::Information);
    QCOMPARE(f.db.trace,
             (std::vector<std::string>{"begin", "write 18 期数=4 码数=1 应用的公式=\"A-B\"", "commit"}));
  }

  // With fail_writes set, the database refuses the write and the save reports a warning instead.
  void FailedSaveSaysSoWithAWarning() {
    f.db.fail_writes = true;
    MessageBoxSeam::ClearShown();
    Button("按钮_保存设置_", "个位单双")->click();
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), std::size_t{1});
    const MessageRecord& shown = MessageBoxSeam::Shown().front();
    QCOMPARE(shown.text, U("保存失败！"));
    QCOMPARE(shown.caption, U("保存设置"));
    QCOMPARE(shown.icon, MessageIcon::Warning);
  }

  // The short database holds records up to 29; the records of the three kinds saved first lie
  // beyond it.
  void SaveAgainstADatabaseLackingTheRecordWritesNothing() {
    lq::test::RecordingRecords short_db(29);
    lq::test::FillPlanRecords(short_db);
    BindPlanKindHandlers(*f.window, short_db);
    short_db.trace.clear();
    MessageBoxSeam::ClearShown();
    // Each of the three saves fails on its own: three failure messages, no accepted write and no
    // commit.
    for (const char* kind : {"后三定位", "前三合尾", "五星定位"}) Button("按钮_保存设置_", kind)->click();
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), std::size_t{3});
    for (const MessageRecord& shown : MessageBoxSeam::Shown()) QCOMPARE(shown.text, U("保存失败！"));
    QCOMPARE(short_db.writes_accepted, 0);
    QCOMPARE(std::count(short_db.trace.begin(), short_db.trace.end(), std::string("commit")), 0);
    // Record 29 still holds "A+B*3+1" after the refused saves.
    QCOMPARE(short_db.Get(29, "应用的公式"), FieldValue{std::string("A+B*3+1")});
    Button("按钮_保存设置_", "前二大小")->click();  // record 29 is there
    QTRY_COMPARE(MessageBoxSeam::Shown().size(), std::size_t{4});
    QCOMPARE(MessageBoxSeam::Shown().back().text, U("保存成功！"));
    // The handlers are bound back to f.db once the short database has been checked.
    BindPlanKindHandlers(*f.window, f.db);
  }

  void BindingKeepsTheSearchHandler() {
    int searches = 0;
    KindHandlers handlers;
    // The sum of the clicked records shows exactly which search calls the custom handler received.
    handlers.search = [&](const PlanKindInfo& kind) { searches += kind.record; };
    f.window->SetKindHandlers(handlers);
    BindPlanKindHandlers(*f.window, f.db);
    Button("按钮_搜索公式_", "前三杀码")->click();
    // After BindPlanKindHandlers the custom search handler still runs, and the save handler is set
    // as well.
    QCOMPARE(searches, RecordOf("前三杀码"));
    QVERIFY(f.window->GetKindHandlers().save != nullptr);
  }
};

}  // namespace lq::ui::test

LQ_WINDOW_TEST_MAIN(lq::ui::test::KindHandlersTest)
#include "kind_handlers_test.moc"
